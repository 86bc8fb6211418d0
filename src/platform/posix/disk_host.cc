#include "platform/posix/disk_host.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/appended_files.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/posix_files.h"
#include "platform/posix/terminal.h"
#include "platform/wildcard_match.h"

namespace kestron {
namespace {

// What the lookup knows of `look`'s entry, a listed one settled by a look
// at what stands there now; what it learns stays in the look.
NameLookup::Entry settledEntry(NameLook& look) {
  NameLookup::Entry entry = lookupEntry(look.entry);
  if (entry.state == NameLookup::Entry::State::Listed) {
    entry.settle(*look.path);
    look.entry = seenEntry(entry);
  }
  return entry;
}

// The stat of what `look` names (links followed); what it learns stays in
// the look. False where there is no file.
bool statLooked(NameLook& look, struct stat& info) {
  if (!look.path) return false;
  return statResolved(*look.path, settledEntry(look), info);
}

// The listing says what most entries are; a link, or a file system that
// does not tell, needs a look.
bool isRegularFile(const std::string& path, unsigned char listedType) {
  if (listedType == DT_REG) return true;
  if (listedType != DT_LNK && listedType != DT_UNKNOWN) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DiskHost::DiskHost()
    : temporaries_(temporaryNamesOfThisProcess()),
      runThread_(std::this_thread::get_id()),
      console_(standardOutputSink()),
      errorConsole_(standardErrorSink()) {}
DiskHost::~DiskHost() = default;

NameLook DiskHost::lookAt(const std::string& name) {
  NameLook look{name, {}, {}, NameLook::Refusal::None, {}};
  NameLookup::Entry entry;
  look.path = names_.resolve(name, &entry);
  look.entry = seenEntry(entry);
  return look;
}

namespace {

// What a failed open of `look` tells of why.
void noteRefusal(NameLook& look, int failure) {
  if (failure == 0) return;
  look.refused = failure == kNotRegularFile ? NameLook::Refusal::NotRegular
                                            : NameLook::Refusal::System;
  if (failure != kNotRegularFile) look.refusal = systemReason(failure);
}

}  // namespace

std::unique_ptr<InputFile> DiskHost::openLooked(NameLook& look) {
  if (!look.path) return nullptr;
  int failure = 0;
  if (look.entry.state != SeenEntry::State::Listed) {
    std::unique_ptr<InputFile> file =
        openRegularInput(*look.path, lookupEntry(look.entry), nullptr, &failure);
    if (!file) noteRefusal(look, failure);
    return file;
  }
  // The look at the open file settles the listed name: it is the file any
  // question about the name is then about (a link that appeared meanwhile
  // leads to it as well).
  struct stat opened;
  std::unique_ptr<InputFile> file =
      openRegularInput(*look.path, lookupEntry(look.entry), &opened, &failure);
  if (!file) noteRefusal(look, failure);
  if (file) {
    NameLookup::Entry entry;
    entry.state = NameLookup::Entry::State::Present;
    entry.info = opened;
    look.entry = seenEntry(entry);
  }
  return file;
}

Opened<OutputFile> DiskHost::createLooked(NameLook& look) {
  // Names left with "*" or "?" (an output pattern with two "*") are not
  // created: no later wildcard search could name them back.
  if (!look.path || hasWildcard(look.name)) return {};
  // A listed name may have become a link since: where the document goes
  // needs a look at what stands there now (the name checks took it already).
  return openDocument(*look.path, settledEntry(look), names_, temporaries_,
                      std::this_thread::get_id() != runThread_);
}

bool DiskHost::createsAnywhere(NameLook& look) {
  if (!look.path || hasWildcard(look.name)) return false;
  // A name seen as a regular file or as nothing is its own target; a link
  // is followed on the run's thread.
  using State = SeenEntry::State;
  bool direct =
      look.entry.state == State::Missing || look.entry.state == State::Listed ||
      (look.entry.state == State::Present && look.entry.kind == SeenEntry::Kind::Regular);
  // Where the run has made an unnamed file before, a worker makes the next.
  return direct &&
         temporaries_.unnamedDirectories.count(documentDirectory(*look.path)) > 0;
}

bool DiskHost::sameLooked(NameLook& a, NameLook& b) {
  struct stat infoA, infoB;
  // A first name that leads nowhere needs no look at the second.
  return statLooked(a, infoA) && statLooked(b, infoB) && infoA.st_dev == infoB.st_dev &&
         infoA.st_ino == infoB.st_ino;
}

std::optional<FileIdentity> DiskHost::identify(NameLook& look) {
  struct stat info;
  if (!statLooked(look, info)) return std::nullopt;
  return FileIdentity{
      static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), {}};
}

int64_t DiskHost::readStart(NameLook& look, uint8_t* buffer, int64_t count) {
  if (!look.path) return 0;
  return readFileStart(*look.path, lookupEntry(look.entry), buffer, count);
}

std::unique_ptr<InputFile> DiskHost::openInput(const std::string& name) {
  NameLook look = lookAt(name);
  return openLooked(look);
}

Opened<OutputFile> DiskHost::createFile(const std::string& name) {
  NameLook look = lookAt(name);
  return createLooked(look);
}

Opened<AppendedFile> DiskHost::appendFile(const std::string& name) {
  if (hasWildcard(name)) return {};
  std::optional<std::string> path = names_.resolve(name);
  if (!path) return {};
  // Nothing is created yet: the first lock creates a missing file.
  return openAppended(*path);
}

Opened<AppendedFile> DiskHost::appendMailbox(const std::string& name) {
  if (hasWildcard(name)) return {};
  std::optional<std::string> path = names_.resolve(name);
  if (!path) return {};
  return openMailboxFile(*path, temporaries_);
}

Opened<ScratchFile> DiskHost::scratchFile(const std::string& neighbour) {
  std::optional<std::string> path = names_.resolve(neighbour);
  return openScratchFile(path.value_or(neighbour), temporaries_);
}

bool DiskHost::sameFile(const std::string& a, const std::string& b) {
  NameLook lookA = lookAt(a);
  NameLook lookB = lookAt(b);
  return sameLooked(lookA, lookB);
}

bool DiskHost::directoryExists(const std::string& name) {
  NameLookup::Entry entry;
  std::optional<std::string> path = names_.resolve(name, &entry);
  struct stat info;
  return path && statResolved(*path, entry, info) && S_ISDIR(info.st_mode);
}

std::vector<FoundFile> DiskHost::findMatches(const std::string& pattern) {
  NameParts parts = splitLastComponent(pattern);
  std::optional<std::string> directory = parts.directory.empty()
                                             ? std::optional<std::string>("")
                                             : names_.resolve(parts.directory);
  if (!directory) return {};
  // Through the run's listing, which the lookups of the matches then use.
  std::optional<std::vector<ListedEntry>> entries = names_.list(*directory);
  if (!entries) return {};
  std::vector<std::string> matching;
  for (ListedEntry& entry : *entries) {
    if (entry.name[0] == '.' || !wildcardMatch(parts.last, entry.name)) continue;
    if (!isRegularFile(joinPath(*directory, entry.name), entry.type)) continue;
    matching.push_back(std::move(entry.name));
  }
  return groupByUpperCase(std::move(matching));
}

std::string DiskHost::placeOf(NameLook& look) {
  if (!look.path) return {};
  // A look that saw a regular file or nothing there saw no link.
  using State = SeenEntry::State;
  bool direct =
      look.entry.state == State::Missing || look.entry.state == State::Listed ||
      (look.entry.state == State::Present && look.entry.kind != SeenEntry::Kind::Link);
  std::string path = direct ? *look.path : followLinks(*look.path);
  NameParts parts = splitLastComponent(path);
  auto [known, added] = directoryIdentities_.try_emplace(parts.directory);
  if (added) {
    struct stat info;
    const char* directory = parts.directory.empty() ? "." : parts.directory.c_str();
    if (::stat(directory, &info) == 0) {
      known->second = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    }
  }
  if (known->second.empty()) return {};
  return known->second + "/" + parts.last;
}

int DiskHost::processorCount() { return usableProcessors(); }

OutputFile& DiskHost::console() { return *console_; }

OutputFile& DiskHost::errorConsole() { return *errorConsole_; }

ConsoleTraits DiskHost::consoleTraits(StandardStream stream) {
  ConsoleTraits traits;
  traits.terminal =
      isTerminal(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO);
  if (!traits.terminal) return traits;
  if (!utf8Locale_) utf8Locale_ = localeCharacterSetIsUtf8();
  traits.utf8 = *utf8Locale_;
  return traits;
}

NameLook DiskHost::lookAtStandardOutput() {
  NameLook look{"-", {}, {}, NameLook::Refusal::None, {}};
  struct stat info;
  if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return look;
  // The look is settled: its path is never opened or looked at again.
  look.path = "/dev/stdout";
  NameLookup::Entry entry;
  entry.state = NameLookup::Entry::State::Present;
  entry.info = info;
  look.entry = seenEntry(entry);
  return look;
}

Opened<StreamDocument> DiskHost::standardOutputDocument() {
  return lendStream(*console_);
}

std::optional<std::string> DiskHost::readAnswerLine() {
  return nextAnswerLine(answers_, [](char* buffer, size_t count) {
    return readSome(STDIN_FILENO, buffer, count);
  });
}

}  // namespace kestron
