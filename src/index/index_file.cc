#include "index/index_file.h"

#include <algorithm>

namespace kestron {
namespace {

constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndOfFileMark = 26;

// Holds the lock of an appended file while it lives.
class FileLock {
 public:
  explicit FileLock(AppendedFile& file) : file_(file), held_(file.lock()) {}
  ~FileLock() {
    if (held_) file_.unlock();
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  AppendedFile& file_;
  bool held_;
};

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

IndexFile::IndexFile(std::unique_ptr<AppendedFile> file) : file_(std::move(file)) {}

bool IndexFile::fail() {
  if (!failed_) reason_ = file_->failureReason();
  failed_ = true;
  return false;
}

bool IndexFile::appendLine(std::string_view line) {
  FileLock lock(*file_);
  if (!lock.held()) return fail();
  int64_t size = file_->size();
  if (size < 0) return fail();
  // An end that cannot be read keeps its mark: the line goes behind it.
  int64_t tailLength = std::min(size, kEndMarkWindow);
  std::string tail(static_cast<size_t>(tailLength), '\0');
  int64_t got = file_->readAt(size - tailLength,
                              reinterpret_cast<uint8_t*>(tail.data()), tailLength);
  int64_t start = got == tailLength ? appendStart(tail, size) : -1;
  std::string_view removed;
  if (start >= 0) {
    removed = std::string_view(tail).substr(
        static_cast<size_t>(start - (size - tailLength)));
    if (!file_->truncate(start)) return fail();
  }
  if (file_->append(line)) return true;
  // Whatever part of the line was stored goes again, and an end mark cut
  // for it comes back.
  fail();
  file_->truncate(start >= 0 ? start : size);
  if (!removed.empty()) file_->append(removed);
  return false;
}

bool IndexFile::close() {
  if (!file_->close()) fail();
  return !failed_;
}

Opened<IndexFile> openIndexFile(Host& host, const std::string& name) {
  if (name.empty()) return {};
  Opened<AppendedFile> file = host.appendFile(name);
  if (!file) return {nullptr, file.reason};
  return {std::make_unique<IndexFile>(std::move(file.file)), {}};
}

}  // namespace kestron
