#include "platform/memory_host.h"

#include <algorithm>
#include <cstring>

#include "platform/wildcard_match.h"

namespace kestron {
namespace {

class MemoryInput : public InputFile {
 public:
  explicit MemoryInput(std::string content) : content_(std::move(content)) {}
  int64_t size() const override {
    return static_cast<int64_t>(content_.size());
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || offset >= size()) return 0;
    int64_t n = std::min(count, size() - offset);
    std::memcpy(buffer, content_.data() + offset, static_cast<size_t>(n));
    return n;
  }

 private:
  std::string content_;  // a snapshot: what was there when it was opened
};

class MemoryOutput : public OutputFile {
 public:
  explicit MemoryOutput(std::string& target) : target_(target) {}
  bool write(std::string_view bytes) override {
    target_.append(bytes);
    return true;
  }
  bool close() override { return true; }

 private:
  std::string& target_;
};

std::string lastComponentDirectory(const std::string& pattern) {
  size_t slash = pattern.find_last_of('/');
  return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

}  // namespace

class MemoryHost::ConsoleSink : public OutputFile {
 public:
  explicit ConsoleSink(std::string& target) : target_(target) {}
  bool write(std::string_view bytes) override {
    target_.append(bytes);
    return true;
  }
  bool close() override { return true; }

 private:
  std::string& target_;
};

std::string MemoryHost::normalise(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start < path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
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
  auto it = files.find(normalise(name));
  if (it == files.end()) return nullptr;
  return std::make_unique<MemoryInput>(it->second);
}

std::unique_ptr<OutputFile> MemoryHost::createFile(const std::string& name) {
  std::string key = normalise(name);
  if (key.empty() || unwritable.count(key) || hasWildcard(key)) return nullptr;
  std::string& target = files[key];
  target.clear();
  return std::make_unique<MemoryOutput>(target);
}

std::unique_ptr<OutputFile> MemoryHost::appendFile(const std::string& name,
                                                   int64_t keepBytes) {
  std::string key = normalise(name);
  if (key.empty() || unwritable.count(key) || hasWildcard(key)) return nullptr;
  std::string& target = files[key];
  if (keepBytes >= 0 && static_cast<size_t>(keepBytes) < target.size()) {
    target.resize(static_cast<size_t>(keepBytes));
  }
  return std::make_unique<MemoryOutput>(target);
}

bool MemoryHost::sameFile(const std::string& a, const std::string& b) {
  std::string keyA = normalise(a);
  return keyA == normalise(b) && files.count(keyA) != 0;
}

std::vector<std::string> MemoryHost::findFiles(const std::string& pattern) {
  std::string key = normalise(pattern);
  std::string directory = lastComponentDirectory(key);
  std::string namePattern = key.substr(directory.size());
  std::vector<std::string> names;
  for (const auto& [path, content] : files) {
    if (path.compare(0, directory.size(), directory) != 0) continue;
    std::string bare = path.substr(directory.size());
    if (bare.empty() || bare.find('/') != std::string::npos || bare[0] == '.') {
      continue;
    }
    if (!wildcardMatch(namePattern, bare)) continue;
    for (char& c : bare) c = upperAscii(c);
    names.push_back(bare);
  }
  // Names that differ only in case are one name to the run.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

OutputFile& MemoryHost::console() {
  if (!console_) console_ = std::make_unique<ConsoleSink>(consoleOutput);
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
