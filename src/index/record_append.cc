#include "index/record_append.h"

#include <algorithm>

namespace kestron {
namespace {

// Holds the lock of an appended file while it lives.
class HeldLock {
 public:
  explicit HeldLock(AppendedFile& file) : file_(file), held_(file.lock()) {}
  ~HeldLock() {
    if (held_) file_.unlock();
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  AppendedFile& file_;
  bool held_;
};

}  // namespace

std::string_view emptyLineAfter(std::string_view tail) {
  if (tail.empty() || tail == "\n" || tail.ends_with("\n\n")) return {};
  return tail.ends_with('\n') ? "\n" : "\n\n";
}

bool RecordAppend::write(std::string_view bytes) {
  record_.append(bytes);
  return true;
}

bool RecordAppend::fail() {
  reason_ = file_.failureReason();
  record_.clear();
  return false;
}

bool RecordAppend::close() {
  if (record_.empty()) return true;
  HeldLock lock(file_);
  if (!lock.held()) return fail();
  int64_t size = file_.size();
  if (size < 0) return fail();
  if (start_ == RecordStart::AfterEmptyLine) {
    int64_t tailLength = std::min<int64_t>(size, 2);
    char tail[2] = {0, 0};
    int64_t got = file_.readAt(size - tailLength,
                               reinterpret_cast<uint8_t*>(tail), tailLength);
    if (got != tailLength) return fail();
    record_.insert(0, emptyLineAfter(std::string_view(tail, 2).substr(
                          0, static_cast<size_t>(tailLength))));
  }
  if (!file_.append(record_)) {
    // Whatever part of the record was stored goes again.
    fail();
    file_.truncate(size);
    return false;
  }
  record_.clear();
  return true;
}

}  // namespace kestron
