#include "index/index_file.h"

#include <algorithm>

namespace kestron {
namespace {

constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndOfFileMark = 26;

}  // namespace

int64_t appendStart(std::string_view tail, int64_t size) {
  // A byte 26 with a line end after it stands inside a line (store texts
  // may hold any byte, and they reach the index unchanged): it is text,
  // and cutting there would lose the rest of that line.
  size_t lastLineEnd = tail.rfind('\n');
  size_t from = lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
  size_t mark = tail.find(kEndOfFileMark, from);
  if (mark == std::string_view::npos) return -1;
  return size - static_cast<int64_t>(tail.size()) + static_cast<int64_t>(mark);
}

RecordJoin indexLineJoin(std::string_view tail, int64_t size) {
  std::string_view window =
      tail.substr(tail.size() - std::min<size_t>(tail.size(), kEndMarkWindow));
  int64_t start = appendStart(window, size);
  int64_t end = start >= 0 ? start : size;
  // The byte before the line, counted from the end of the tail.
  auto before = static_cast<int64_t>(tail.size()) - (size - end) - 1;
  bool lineOpen = end > 0 && before >= 0 && tail[static_cast<size_t>(before)] != '\n';
  return {start, lineOpen ? std::string_view("\r\n") : std::string_view()};
}

IndexFile::IndexFile(std::unique_ptr<AppendedFile> file) : file_(std::move(file)) {}

std::unique_ptr<AppendedRecord> IndexFile::appendLine(std::string_view line) {
  return std::make_unique<AppendedRecord>(*file_, line, kEndMarkWindow + 1,
                                          indexLineJoin);
}

bool IndexFile::appendAndKeep(std::string_view line) {
  std::unique_ptr<AppendedRecord> record = appendLine(line);
  if (!record->appended()) {
    reason_ = record->failureReason();
    return false;
  }
  record->keep();
  return true;
}

bool IndexFile::endReadable() {
  // An empty (or missing) index has no end to read, and is not created by
  // a look at it.
  if (file_->size() == 0) return true;
  // Under the lock, so that another run's line cut off meanwhile cannot
  // shorten what is read (a lock that cannot be taken is every line's
  // failure, told with the file it fails).
  bool locked = file_->lock();
  int64_t size = file_->size();
  int64_t length = std::min<int64_t>(std::max<int64_t>(size, 0), kEndMarkWindow + 1);
  std::string tail(static_cast<size_t>(length), '\0');
  bool readable =
      size >= 0 && file_->readAt(size - length, reinterpret_cast<uint8_t*>(tail.data()),
                                 length) != InputFile::kReadError;
  if (locked) file_->unlock();
  if (readable) return true;
  reason_ = file_->failureReason();
  if (reason_.empty()) reason_ = "Input/output error";
  return false;
}

bool IndexFile::close() {
  if (file_->close()) return true;
  reason_ = file_->failureReason();
  return false;
}

Opened<IndexFile> openIndexFile(Host& host, const std::string& name) {
  if (name.empty()) return {};
  Opened<AppendedFile> file = host.appendFile(name);
  if (!file) return {nullptr, file.reason};
  return {std::make_unique<IndexFile>(std::move(file.file)), {}};
}

}  // namespace kestron
