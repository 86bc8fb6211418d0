#include "platform/memory_host.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/wildcard_match.h"

namespace kestron {
namespace {

class MemoryInput : public InputFile {
 public:
  MemoryInput(std::string content, std::optional<int64_t> readErrorAt)
      : content_(std::move(content)), readErrorAt_(readErrorAt) {}
  int64_t size() const override {
    return static_cast<int64_t>(content_.size());
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || offset >= size()) return 0;
    int64_t end = offset + std::min(count, size() - offset);
    if (readErrorAt_ && *readErrorAt_ < end) {
      if (offset >= *readErrorAt_) return kReadError;
      end = *readErrorAt_;
    }
    std::memcpy(buffer, content_.data() + offset,
                static_cast<size_t>(end - offset));
    return end - offset;
  }

 private:
  std::string content_;  // a snapshot: what was there when it was opened
  std::optional<int64_t> readErrorAt_;
};

// Appends to a string of the virtual disk (or the console), storing at
// most `limit` bytes when there is a limit.
class MemoryOutput : public OutputFile {
 public:
  MemoryOutput(std::string& target, std::optional<int64_t> limit)
      : target_(target), limit_(limit) {}
  bool write(std::string_view bytes) override {
    size_t take = bytes.size();
    if (limit_) {
      take = std::min(take, static_cast<size_t>(
                                std::max<int64_t>(*limit_ - written_, 0)));
    }
    target_.append(bytes.substr(0, take));
    written_ += static_cast<int64_t>(take);
    if (take < bytes.size()) failed_ = true;
    return take == bytes.size();
  }
  bool close() override { return !failed_; }

 private:
  std::string& target_;
  std::optional<int64_t> limit_;
  int64_t written_ = 0;
  bool failed_ = false;
};

// The directory part of a normalised name, with its "/" ("" for none).
std::string directoryOf(const std::string& key) {
  size_t slash = key.find_last_of('/');
  return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string MemoryHost::normalise(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::string root = !path.empty() && path[0] == '/' ? "/" : "";
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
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

std::string MemoryHost::resolve(const std::string& name) const {
  std::string key = normalise(name);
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
      for (auto it = files.lower_bound(path);
           it != files.end() && startsWith(it->first, path); ++it) {
        const std::string& below = it->first;
        size_t cut = std::min(below.find('/', path.size()), below.size());
        std::string entry = below.substr(path.size(), cut - path.size());
        if (entry == component) {
          found = entry;
          break;
        }
        if (!found && equalIgnoringCase(entry, component)) found = entry;
      }
      if (found) {
        component = *found;
      } else {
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
  return refusable && refusableOpens_[key]++ >= f.opensBeforeRefusal;
}

std::optional<int64_t> MemoryHost::writeLimit(const std::string& key) const {
  auto it = faults.find(key);
  return it == faults.end() ? std::nullopt : it->second.writeLimit;
}

std::optional<std::string> MemoryHost::outputKey(const std::string& name,
                                                 OpenKind kind) {
  std::string key = resolve(name);
  if (key.empty() || unwritable.count(key) || hasWildcard(key)) {
    return std::nullopt;
  }
  // Neither a directory nor a name below a file can be written.
  auto below = files.lower_bound(key + "/");
  if (below != files.end() && startsWith(below->first, key + "/")) {
    return std::nullopt;
  }
  for (size_t slash = key.find('/', 1); slash != std::string::npos;
       slash = key.find('/', slash + 1)) {
    if (files.count(key.substr(0, slash))) return std::nullopt;
  }
  if (refuses(key, kind)) return std::nullopt;
  return key;
}

void MemoryHost::addFile(const std::string& name, std::string content) {
  files[normalise(name)] = std::move(content);
}

bool MemoryHost::hasFile(const std::string& name) const {
  return files.count(normalise(name)) != 0;
}

std::string MemoryHost::file(const std::string& name) const {
  auto it = files.find(normalise(name));
  return it == files.end() ? std::string() : it->second;
}

std::unique_ptr<InputFile> MemoryHost::openInput(const std::string& name) {
  std::string key = resolve(name);
  auto it = files.find(key);
  if (it == files.end() || refuses(key, OpenKind::Input)) return nullptr;
  auto fault = faults.find(key);
  return std::make_unique<MemoryInput>(
      it->second,
      fault == faults.end() ? std::nullopt : fault->second.readErrorAt);
}

std::unique_ptr<OutputFile> MemoryHost::createFile(const std::string& name) {
  std::optional<std::string> key = outputKey(name, OpenKind::Create);
  if (!key) return nullptr;
  std::string& target = files[*key];
  target.clear();
  return std::make_unique<MemoryOutput>(target, writeLimit(*key));
}

std::unique_ptr<OutputFile> MemoryHost::appendFile(const std::string& name,
                                                   int64_t keepBytes) {
  std::optional<std::string> key = outputKey(name, OpenKind::Append);
  if (!key) return nullptr;
  std::string& target = files[*key];
  if (keepBytes >= 0 && static_cast<size_t>(keepBytes) < target.size()) {
    target.resize(static_cast<size_t>(keepBytes));
  }
  return std::make_unique<MemoryOutput>(target, writeLimit(*key));
}

bool MemoryHost::sameFile(const std::string& a, const std::string& b) {
  std::string keyA = resolve(a);
  return keyA == resolve(b) && files.count(keyA) != 0;
}

std::vector<std::string> MemoryHost::findFiles(const std::string& pattern) {
  std::string key = normalise(pattern);
  std::string directory = directoryOf(key);
  std::string namePattern = key.substr(directory.size());
  if (!directory.empty()) directory = resolve(directory) + "/";
  if (directory == "//") directory = "/";
  std::vector<std::string> names;
  for (auto it = files.lower_bound(directory);
       it != files.end() && startsWith(it->first, directory); ++it) {
    std::string bare = it->first.substr(directory.size());
    if (bare.empty() || bare.find('/') != std::string::npos || bare[0] == '.') {
      continue;
    }
    if (!wildcardMatch(namePattern, bare)) continue;
    for (char& c : bare) c = upperAscii(c);
    names.push_back(bare);
  }
  // Names differing only in case are one name here, as on the disk.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

OutputFile& MemoryHost::console() {
  if (!console_) {
    console_ = std::make_unique<MemoryOutput>(consoleOutput, std::nullopt);
  }
  return *console_;
}

std::optional<std::string> MemoryHost::readAnswerLine() {
  if (inputPosition_ >= standardInput.size()) return std::nullopt;
  size_t end = standardInput.find('\n', inputPosition_);
  std::string line;
  if (end == std::string::npos) {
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
