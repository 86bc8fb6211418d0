#include "index/index_file.h"

#include <algorithm>

namespace kestron {
namespace {

constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndOfFileMark = 26;

}  // namespace

int64_t appendStart(std::string_view tail, int64_t size) {
  size_t mark = tail.find(kEndOfFileMark);
  if (mark == std::string_view::npos) return -1;
  return size - static_cast<int64_t>(tail.size()) + static_cast<int64_t>(mark);
}

std::optional<IndexFile> openIndexFile(Host& host, const std::string& name) {
  if (name.empty()) return std::nullopt;
  int64_t keep = -1;
  if (std::unique_ptr<InputFile> existing = host.openInput(name)) {
    int64_t size = existing->size();
    int64_t tailLength = std::min(size, kEndMarkWindow);
    std::string tail(static_cast<size_t>(tailLength), '\0');
    int64_t got = existing->readAt(size - tailLength,
                                   reinterpret_cast<uint8_t*>(tail.data()),
                                   tailLength);
    tail.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    if (got == tailLength) keep = appendStart(tail, size);
  }
  IndexFile index;
  index.file = host.appendFile(name, keep);
  if (!index.file) return std::nullopt;
  index.writer = std::make_unique<TextWriter>(ChannelKind::AppendedFile,
                                              *index.file);
  return index;
}

}  // namespace kestron
