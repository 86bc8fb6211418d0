#include "platform/disk_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/name_lookup.h"
#include "platform/posix_files.h"
#include "platform/wildcard_match.h"

namespace kestron {
namespace {

// Standard input is read in blocks of this size.
constexpr size_t kAnswerBlock = 4096;

// Names left with "*" or "?" (an output pattern with two "*") are not
// created: no later wildcard search could name them back.
std::optional<std::string> outputPath(NameLookup& names, const std::string& name) {
  if (hasWildcard(name)) return std::nullopt;
  return names.resolve(name);
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DiskHost::DiskHost() : console_(standardOutputSink()) {}
DiskHost::~DiskHost() = default;

std::unique_ptr<InputFile> DiskHost::openInput(const std::string& name) {
  std::optional<std::string> path = names_.resolve(name);
  if (!path) return nullptr;
  return openRegularInput(*path);
}

Opened<OutputFile> DiskHost::createFile(const std::string& name) {
  std::optional<std::string> path = outputPath(names_, name);
  if (!path) return {};
  return openDocument(*path, names_, temporarySerial_);
}

Opened<AppendedFile> DiskHost::appendFile(const std::string& name) {
  std::optional<std::string> path = outputPath(names_, name);
  if (!path) return {};
  Opened<AppendedFile> file = openAppended(*path);
  if (file) names_.remember(*path);
  return file;
}

bool DiskHost::sameFile(const std::string& a, const std::string& b) {
  std::optional<std::string> pathA = names_.resolve(a);
  std::optional<std::string> pathB = names_.resolve(b);
  struct stat infoA, infoB;
  return pathA && pathB && ::stat(pathA->c_str(), &infoA) == 0 &&
         ::stat(pathB->c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
         infoA.st_ino == infoB.st_ino;
}

bool DiskHost::directoryExists(const std::string& name) {
  std::optional<std::string> path = names_.resolve(name);
  struct stat info;
  return path && ::stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<FoundFile> DiskHost::findMatches(const std::string& pattern) {
  NameParts parts = splitLastComponent(pattern);
  std::optional<std::string> directory =
      parts.directory.empty() ? std::optional<std::string>("")
                              : names_.resolve(parts.directory);
  if (!directory) return {};
  std::optional<std::vector<std::string>> entries = listDirectory(*directory);
  if (!entries) return {};
  std::vector<std::string> matching;
  for (const std::string& entry : *entries) {
    if (entry[0] == '.' || !wildcardMatch(parts.last, entry)) continue;
    if (!isRegularFile(joinPath(*directory, entry))) continue;
    matching.push_back(entry);
  }
  return groupByUpperCase(std::move(matching));
}

OutputFile& DiskHost::console() { return *console_; }

std::optional<std::string> DiskHost::readAnswerLine() {
  size_t scanned = 0;
  for (;;) {
    size_t lineEnd = inputBuffer_.find('\n', scanned);
    if (lineEnd != std::string::npos) {
      size_t length = lineEnd;
      if (length > 0 && inputBuffer_[length - 1] == '\r') --length;
      std::string line = inputBuffer_.substr(0, length);
      inputBuffer_.erase(0, lineEnd + 1);
      return line;
    }
    scanned = inputBuffer_.size();
    if (inputEnded_) break;
    inputBuffer_.resize(scanned + kAnswerBlock);
    int64_t n = readSome(STDIN_FILENO, inputBuffer_.data() + scanned, kAnswerBlock);
    inputBuffer_.resize(scanned + static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n <= 0) inputEnded_ = true;
  }
  if (inputBuffer_.empty()) return std::nullopt;
  std::string line = std::move(inputBuffer_);
  inputBuffer_.clear();
  return line;
}

}  // namespace kestron
