#include "output/appended_record.h"

#include <algorithm>

#include "platform/host.h"

namespace kestron {

AppendedRecord::AppendedRecord(AppendedFile& file, std::string_view record,
                               int64_t window, JoinRule rule)
    : file_(file) {
  append(record, window, rule);
}

AppendedRecord::~AppendedRecord() {
  if (state_ == State::Pending) takeBack();
  if (locked_) file_.unlock();
}

bool AppendedRecord::fail() {
  if (reason_.empty()) reason_ = file_.failureReason();
  if (reason_.empty()) reason_ = "Input/output error";
  if (locked_ && state_ != State::Pending) {
    file_.unlock();
    locked_ = false;
  }
  return false;
}

void AppendedRecord::append(std::string_view record, int64_t window, JoinRule rule) {
  if (!file_.lock()) {
    fail();
    return;
  }
  locked_ = true;
  oldSize_ = file_.size();
  if (oldSize_ < 0) {
    fail();
    return;
  }
  int64_t tailLength = std::min(oldSize_, window);
  std::string tail(static_cast<size_t>(tailLength), '\0');
  if (tailLength > 0 &&
      file_.readAt(oldSize_ - tailLength, reinterpret_cast<uint8_t*>(tail.data()),
                   tailLength) != tailLength) {
    fail();
    return;
  }
  RecordJoin join = rule(tail, oldSize_);
  start_ = join.start >= 0 ? join.start : oldSize_;
  removed_ = tail.substr(static_cast<size_t>(start_ - (oldSize_ - tailLength)));
  std::string whole;
  whole.reserve(join.lead.size() + record.size());
  whole.append(join.lead).append(record);
  if (start_ < oldSize_ && !file_.truncate(start_)) {
    fail();
    return;
  }
  state_ = State::Pending;
  if (!file_.append(whole)) {
    reason_ = file_.failureReason();
    if (!takeBack()) damaged_ = true;
    fail();
  }
}

void AppendedRecord::keep() {
  if (state_ != State::Pending) return;
  state_ = State::Done;
  file_.unlock();
  locked_ = false;
}

bool AppendedRecord::takeBack() {
  if (state_ != State::Pending) return true;
  state_ = State::Failed;
  // Whatever part of the record was stored goes again, and what was cut
  // for it comes back.
  bool restored = file_.truncate(start_) &&
                  (removed_.empty() || file_.append(removed_)) &&
                  file_.size() == oldSize_;
  if (!restored) {
    std::string why = file_.failureReason();
    if (!why.empty()) reason_ = why;
    if (reason_.empty()) reason_ = "Input/output error";
  }
  file_.unlock();
  locked_ = false;
  return restored;
}

}  // namespace kestron
