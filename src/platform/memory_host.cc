#include "platform/memory_host.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/wildcard_match.h"

namespace kestron {
namespace {

constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kReadFailure = "Input/output error";

class MemoryInput : public InputFile {
 public:
  MemoryInput(std::string content, const FileFaults& faults)
      : content_(std::move(content)),
        readErrorAt_(faults.readErrorAt),
        sizeChangesTo_(faults.sizeChangesTo),
        sizeUnknown_(faults.sizeUnknown) {}
  int64_t size() const override { return static_cast<int64_t>(content_.size()); }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    int64_t n = readLimited(content_, readErrorAt_, offset, buffer, count);
    if (n == kReadError) reason_ = kReadFailure;
    return n;
  }
  int64_t currentSize() override {
    if (!sizeUnknown_) return sizeChangesTo_.value_or(size());
    if (reason_.empty()) reason_ = kReadFailure;
    return kReadError;
  }
  std::string failureReason() const override { return reason_; }

  // A positioned read of `content` that fails at `errorAt`.
  static int64_t readLimited(const std::string& content, std::optional<int64_t> errorAt,
                             int64_t offset, uint8_t* buffer, int64_t count) {
    auto size = static_cast<int64_t>(content.size());
    if (offset < 0 || count <= 0 || offset >= size) return 0;
    int64_t end = offset + std::min(count, size - offset);
    if (errorAt && *errorAt < end) {
      if (offset >= *errorAt) return kReadError;
      end = *errorAt;
    }
    std::memcpy(buffer, content.data() + offset, static_cast<size_t>(end - offset));
    return end - offset;
  }

 private:
  std::string content_;  // a snapshot: what was there when it was opened
  std::optional<int64_t> readErrorAt_;
  std::optional<int64_t> sizeChangesTo_;
  bool sizeUnknown_;
  std::string reason_;
};

// Appends to a string, storing at most `limit` bytes over its lifetime
// when there is a limit: the write that would pass it stores the bytes up
// to it and fails.
class LimitedAppender {
 public:
  explicit LimitedAppender(std::optional<int64_t> limit) : limit_(limit) {}
  bool append(std::string& target, std::string_view bytes) {
    size_t take = bytes.size();
    if (limit_) {
      take =
          std::min(take, static_cast<size_t>(std::max<int64_t>(*limit_ - written_, 0)));
    }
    target.append(bytes.substr(0, take));
    written_ += static_cast<int64_t>(take);
    return take == bytes.size();
  }

 private:
  std::optional<int64_t> limit_;
  int64_t written_ = 0;
};

// The console: everything it is given, up to its limit.
class MemoryConsole : public OutputFile {
 public:
  MemoryConsole(std::string& target, std::optional<int64_t> limit)
      : target_(target), appender_(limit) {}
  bool write(std::string_view bytes) override {
    if (appender_.append(target_, bytes)) return true;
    reason_ = "Broken pipe";
    return false;
  }
  // One failed write is remembered in reason_, so close reports it even if the caller ignored the
  // result of write.
  bool close() override { return reason_.empty(); }
  // Console bytes are already in the target string and cannot be taken back.
  void discard() override {}
  std::string failureReason() const override { return reason_; }

 private:
  std::string& target_;
  LimitedAppender appender_;
  std::string reason_;
};

// A document under a temporary name of the virtual disk, which takes the
// target's name when it is closed complete. Its bytes go into the map
// node of its temporary name, which no other operation of the host reads
// or moves (std::map keeps its nodes in place), so a document can be
// written on another thread while the host serves others.
class MemoryDocument : public OutputFile {
 public:
  MemoryDocument(std::map<std::string, std::string>& files, std::string temporary,
                 std::string target, const FileFaults& faults)
      : files_(files),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        content_(files_[temporary_]),
        appender_(faults.writeLimit),
        refusePlace_(faults.refusePlace) {}
  ~MemoryDocument() override { MemoryDocument::discard(); }
  MemoryDocument(const MemoryDocument&) = delete;
  MemoryDocument& operator=(const MemoryDocument&) = delete;

  bool write(std::string_view bytes) override {
    if (done_ || !reason_.empty()) return false;
    if (appender_.append(content_, bytes)) return true;
    reason_ = kNoSpace;
    return false;
  }
  bool finish() override { return reason_.empty(); }
  bool close() override {
    if (done_) return committed_;
    done_ = true;
    if (reason_.empty() && refusePlace_) reason_ = kReadFailure;
    committed_ = reason_.empty();
    if (committed_) files_[target_] = std::move(content_);
    files_.erase(temporary_);
    return committed_;
  }
  void discard() override {
    if (done_) return;
    done_ = true;
    files_.erase(temporary_);
  }
  std::string failureReason() const override { return reason_; }

 private:
  std::map<std::string, std::string>& files_;
  std::string temporary_;
  std::string target_;
  std::string& content_;
  LimitedAppender appender_;
  bool refusePlace_;
  bool done_ = false;
  bool committed_ = false;
  std::string reason_;
};

// The index or a mailbox on the virtual disk; one process, so the lock
// has nobody to wait for (unless a fault says another program holds it).
// A missing file is created by the first lock. Its write limit is the room
// left on the disk: the file grows by at most that many bytes beyond its
// length when it was opened, and bytes cut off make room again. A
// mailbox's note is the file ".NAME.kestron-append" beside it.
class MemoryAppended : public AppendedFile {
 public:
  MemoryAppended(std::map<std::string, std::string>& files, std::string key,
                 std::string noteKey, const FileFaults& faults)
      : files_(files),
        key_(std::move(key)),
        noteKey_(std::move(noteKey)),
        readErrorAt_(faults.readErrorAt),
        refuseTruncate_(faults.refuseTruncate),
        refuseLock_(faults.refuseLock),
        lockedElsewhere_(faults.lockedElsewhere) {
    if (faults.writeLimit) capacity_ = size() + *faults.writeLimit;
  }
  bool lock() override {
    busy_ = lockedElsewhere_;
    if (busy_) {
      reason_.clear();
      return false;
    }
    if (refuseLock_) {
      reason_ = "No locks available";
      return false;
    }
    files_[key_];
    return true;
  }
  void unlock() override {}
  bool lockBusy() const override { return busy_; }
  int64_t size() override {
    const std::string* content = find();
    return content ? static_cast<int64_t>(content->size()) : 0;
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    const std::string* content = find();
    if (!content) return 0;
    int64_t n = MemoryInput::readLimited(*content, readErrorAt_, offset, buffer, count);
    if (n == InputFile::kReadError) reason_ = kReadFailure;
    return n;
  }
  bool truncate(int64_t length) override {
    std::string* content = find();
    if (!content || length < 0 || static_cast<size_t>(length) >= content->size()) {
      return true;
    }
    if (refuseTruncate_) {
      reason_ = kReadFailure;
      return false;
    }
    content->resize(static_cast<size_t>(length));
    return true;
  }
  bool append(std::string_view bytes) override {
    std::string& content = files_[key_];
    size_t take = bytes.size();
    if (capacity_) {
      take =
          std::min(take, static_cast<size_t>(std::max<int64_t>(*capacity_ - size(), 0)));
    }
    content.append(bytes.substr(0, take));
    if (take == bytes.size()) return true;
    reason_ = kNoSpace;
    return false;
  }
  bool close() override { return true; }
  std::string failureReason() const override { return reason_; }

  bool readNote(std::string& text) override {
    auto it = noteKey_.empty() ? files_.end() : files_.find(noteKey_);
    text = it == files_.end() ? std::string() : it->second;
    return true;
  }
  bool writeNote(std::string_view text) override {
    if (!noteKey_.empty()) files_[noteKey_] = std::string(text);
    return true;
  }
  bool removeNote() override {
    if (!noteKey_.empty()) files_.erase(noteKey_);
    return true;
  }

 private:
  std::string* find() {
    auto it = files_.find(key_);
    return it == files_.end() ? nullptr : &it->second;
  }

  std::map<std::string, std::string>& files_;
  std::string key_;
  // Empty for a file without a note (the index).
  std::string noteKey_;
  std::optional<int64_t> readErrorAt_;
  bool refuseTruncate_;
  bool refuseLock_;
  bool lockedElsewhere_;
  bool busy_ = false;
  std::optional<int64_t> capacity_;
  std::string reason_;
};

// A scratch file of the virtual disk: a string of its own.
class MemoryScratch : public ScratchFile {
 public:
  bool write(std::string_view bytes) override {
    content_.append(bytes);
    return true;
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    return MemoryInput::readLimited(content_, std::nullopt, offset, buffer, count);
  }
  std::string failureReason() const override { return {}; }

 private:
  std::string content_;
};

// The directory part of a normalised name, with its "/" ("" for none).
std::string directoryOf(const std::string& key) {
  size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares unequal, so it needs no length check of its own.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Works on the text alone, without looking at the files: "a\.\b\..\C" becomes "a/C", and both "."
// and "a/.." become the empty name, which stands for the current directory. Letter case is kept.
std::string MemoryHost::normalise(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string root = !path.empty() && path[0] == '/' ? "/" : "";
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    // Without a further slash, find gives npos and the minimum makes the end of the text the end
    // of the last component.
    size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    // ".." removes the component before it. With none to remove, it is dropped under the root
    // ("/../x" is "/x") but kept in a relative name ("../x"), where further ones pile up behind
    // it.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!part.empty() && part != "." && !(part == ".." && !root.empty())) {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  std::string out = root;
  for (const std::string& part : parts) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += part;
  }
  return out;
}

// Gives the key a name leads to. With "Docs/Read.me" on the disk, "docs/READ.ME" gives
// "Docs/Read.me", and "docs/new.txt" gives "Docs/new.txt": the directory as found, the missing
// part as typed. The result therefore need not exist, and callers check for that.
std::string MemoryHost::resolve(const std::string& name) const {
  std::string key = normalise(name);
  // An exact key wins before any search that ignores case.
  if (key.empty() || files.count(key)) return key;
  // The directory currently searched, with its "/"; "" is the current one.
  std::string path = key[0] == '/' ? "/" : "";
  size_t start = path.size();
  bool searching = true;  // false once a component is missing
  while (start < key.size()) {
    size_t end = std::min(key.find('/', start), key.size());
    std::string component = key.substr(start, end - start);
    if (searching && component != "..") {
      // The entries of `path` are the next components of the names in it,
      // met in byte order: the first match is the lowest.
      std::optional<std::string> found;
      // Keys that share a prefix lie side by side in the ordered map, so the scan can stop at the
      // first one without it.
      for (auto it = files.lower_bound(path);
           it != files.end() && startsWith(it->first, path); ++it) {
        const std::string& below = it->first;
        size_t cut = std::min(below.find('/', path.size()), below.size());
        std::string entry = below.substr(path.size(), cut - path.size());
        if (entry == component) {
          found = entry;
          break;
        }
        // Only the first match ignoring case is kept, but the scan goes on because an exact entry
        // may still follow and takes precedence.
        if (!found && equalIgnoringCase(entry, component)) found = entry;
      }
      if (found) {
        component = *found;
      } else {
        // Nothing can exist below a missing component, so the rest of the name is copied as typed.
        searching = false;
      }
    }
    path += component;
    if (end < key.size()) path += '/';
    start = end + 1;
  }
  return path;
}

bool MemoryHost::refuses(const std::string& key, OpenKind kind) {
  auto it = faults.find(key);
  if (it == faults.end()) return false;
  const FileFaults& f = it->second;
  bool refusable = (kind == OpenKind::Input && f.refuseInput) ||
                   (kind == OpenKind::Create && f.refuseCreate) ||
                   (kind == OpenKind::Append && f.refuseAppend);
  // The count is per key, shared by the three kinds, and goes up only when this kind is set to be
  // refused. With opensBeforeRefusal at 2, the first two calls pass and the third and later ones
  // are refused. Each call counts, so an open must ask just once.
  return refusable && refusableOpens_[key]++ >= f.opensBeforeRefusal;
}

MemoryHost::OutputKey MemoryHost::outputKey(const std::string& name, OpenKind kind) {
  std::string key = resolve(name);
  if (key.empty() || hasWildcard(key)) return {};
  if (unwritable.count(key)) return {std::nullopt, "No such file or directory"};
  // Neither a directory nor a name below a file can be written.
  auto below = files.lower_bound(key + "/");
  if (below != files.end() && startsWith(below->first, key + "/")) {
    return {std::nullopt, "Is a directory"};
  }
  for (size_t slash = key.find('/', 1); slash != std::string::npos;
       slash = key.find('/', slash + 1)) {
    if (files.count(key.substr(0, slash))) return {std::nullopt, "Not a directory"};
  }
  if (refuses(key, kind)) return {std::nullopt, "Permission denied"};
  return {key, {}};
}

const FileFaults& MemoryHost::faultsOf(const std::string& key) const {
  // Static, because the function returns a reference that must outlive the call.
  static const FileFaults kNone;
  auto it = faults.find(key);
  return it == faults.end() ? kNone : it->second;
}

void MemoryHost::addFile(const std::string& name, std::string content) {
  // The name is normalised but not resolved, so "a.txt" and "A.TXT" can be stored side by side;
  // hasFile and file likewise need the exact case.
  files[normalise(name)] = std::move(content);
}

bool MemoryHost::hasFile(const std::string& name) const {
  return files.count(normalise(name)) != 0;
}

std::string MemoryHost::file(const std::string& name) const {
  auto it = files.find(normalise(name));
  // A missing file and an empty one both give an empty string; hasFile tells them apart.
  return it == files.end() ? std::string() : it->second;
}

std::unique_ptr<InputFile> MemoryHost::openLooked(NameLook& look) {
  std::string key = resolve(look.name);
  auto it = files.find(key);
  if (it == files.end()) {
    auto below = files.lower_bound(key + "/");
    if (!key.empty() && below != files.end() && startsWith(below->first, key + "/")) {
      look.refused = NameLook::Refusal::System;
      look.refusal = "Is a directory";
    }
    return nullptr;
  }
  if (refuses(key, OpenKind::Input)) {
    look.refused = NameLook::Refusal::System;
    look.refusal = faultsOf(key).inputRefusal;
    return nullptr;
  }
  return std::make_unique<MemoryInput>(it->second, faultsOf(key));
}

std::unique_ptr<InputFile> MemoryHost::openInput(const std::string& name) {
  std::string key = resolve(name);
  auto it = files.find(key);
  // A missing file returns before refuses is asked, so it is not counted as an open.
  if (it == files.end() || refuses(key, OpenKind::Input)) return nullptr;
  return std::make_unique<MemoryInput>(it->second, faultsOf(key));
}

Opened<OutputFile> MemoryHost::createFile(const std::string& name) {
  OutputKey output = outputKey(name, OpenKind::Create);
  if (!output.key) return {nullptr, output.reason};
  const std::string& key = *output.key;
  std::string temporary =
      directoryOf(key) + ".kestron-" + std::to_string(temporarySerial_++);
  return {std::make_unique<MemoryDocument>(files, temporary, key, faultsOf(key)), {}};
}

Opened<AppendedFile> MemoryHost::appendFile(const std::string& name) {
  OutputKey output = outputKey(name, OpenKind::Append);
  if (!output.key) return {nullptr, output.reason};
  return {std::make_unique<MemoryAppended>(files, *output.key, std::string(),
                                           faultsOf(*output.key)),
          {}};
}

Opened<AppendedFile> MemoryHost::appendMailbox(const std::string& name) {
  OutputKey output = outputKey(name, OpenKind::Append);
  if (!output.key) return {nullptr, output.reason};
  const std::string& key = *output.key;
  std::string directory = directoryOf(key);
  std::string note = directory + "." + key.substr(directory.size()) + ".kestron-append";
  return {std::make_unique<MemoryAppended>(files, key, note, faultsOf(key)), {}};
}

Opened<ScratchFile> MemoryHost::scratchFile(const std::string& /*neighbour*/) {
  return {std::make_unique<MemoryScratch>(), {}};
}

std::optional<FileIdentity> MemoryHost::identify(NameLook& look) {
  std::string key = resolve(look.name);
  if (files.count(key) == 0) return std::nullopt;
  return FileIdentity{0, 0, key};
}

bool MemoryHost::sameFile(const std::string& a, const std::string& b) {
  std::string keyA = resolve(a);
  // Two names that resolve to the same missing file are not the same file.
  return keyA == resolve(b) && files.count(keyA) != 0;
}

bool MemoryHost::directoryExists(const std::string& name) {
  std::string key = resolve(name);
  if (key.empty()) return true;  // the current directory
  // The added slash keeps "doc" from matching a file such as "docs/a"; a file named "doc" does not
  // count either.
  if (key.back() != '/') key += '/';
  auto below = files.lower_bound(key);
  return below != files.end() && startsWith(below->first, key);
}

std::vector<FoundFile> MemoryHost::findMatches(const std::string& pattern) {
  std::string key = normalise(pattern);
  std::string directory = directoryOf(key);
  std::string namePattern = key.substr(directory.size());
  // Only the directory part is resolved, which drops its trailing slash, so one is added again;
  // for the root that gives "//", put right below.
  if (!directory.empty()) directory = resolve(directory) + "/";
  if (directory == "//") directory = "/";
  std::vector<std::string> matching;
  for (auto it = files.lower_bound(directory);
       it != files.end() && startsWith(it->first, directory); ++it) {
    std::string bare = it->first.substr(directory.size());
    // Skips files in deeper directories and hidden names, among them the temporaries of open
    // documents.
    if (bare.empty() || bare.find('/') != std::string::npos || bare[0] == '.') {
      continue;
    }
    if (wildcardMatch(namePattern, bare)) matching.push_back(bare);
  }
  // Names differing only in case are one name here, as on the disk.
  return groupByUpperCase(std::move(matching));
}

// The virtual disk has no links: a name's place is the name it resolves to.
std::string MemoryHost::placeOf(NameLook& look) { return resolve(look.name); }

OutputFile& MemoryHost::console() {
  // Made at the first call, which is when consoleLimit is read; setting the limit later has no
  // effect.
  if (!console_) {
    console_ = std::make_unique<MemoryConsole>(consoleOutput, consoleLimit);
  }
  return *console_;
}

OutputFile& MemoryHost::errorConsole() {
  if (!errorConsole_) {
    errorConsole_ = std::make_unique<MemoryConsole>(errorOutput, std::nullopt);
  }
  return *errorConsole_;
}

Opened<StreamDocument> MemoryHost::standardOutputDocument() {
  return lendStream(console());
}

std::optional<std::string> MemoryHost::readAnswerLine() {
  // Only used-up input gives nullopt; an empty line gives an empty string. "y\r\nn" yields "y",
  // then "n", then nullopt.
  if (inputPosition_ >= standardInput.size()) return std::nullopt;
  size_t end = standardInput.find('\n', inputPosition_);
  std::string line;
  if (end == std::string::npos) {
    // A last line without a line end is returned whole, and a trailing "\r" stays in it.
    line = standardInput.substr(inputPosition_);
    inputPosition_ = standardInput.size();
  } else {
    line = standardInput.substr(inputPosition_, end - inputPosition_);
    inputPosition_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return line;
}

}  // namespace kestron
