#include "index/record_append.h"

namespace kestron {
namespace {

// The two bytes an mbox's end is looked at by.
constexpr int64_t kMailboxTailWindow = 2;

RecordJoin afterEmptyLine(std::string_view tail, int64_t /*size*/) {
  return {-1, emptyLineAfter(tail)};
}

RecordJoin asItIs(std::string_view /*tail*/, int64_t /*size*/) { return {-1, {}}; }

const EarlierAppend kNothingEarlier;

}  // namespace

std::string_view emptyLineAfter(std::string_view tail) {
  if (tail.empty() || tail == "\n" || tail.ends_with("\n\n")) return {};
  return tail.ends_with('\n') ? "\n" : "\n\n";
}

RecordAppend::RecordAppend(AppendedFile& file, std::unique_ptr<ScratchFile> scratch,
                           RecordStart start)
    : file_(file), scratch_(std::move(scratch)), start_(start) {}

bool RecordAppend::write(std::string_view bytes) {
  if (appended_ || failed_) return false;
  if (!scratch_->write(bytes)) {
    failed_ = true;
    reason_ = scratch_->failureReason();
    return false;
  }
  check_.add(bytes);
  size_ += static_cast<int64_t>(bytes.size());
  return true;
}

bool RecordAppend::finish() { return !failed_; }

bool RecordAppend::lock() {
  if (failed_) return false;
  if (size_ == 0) return true;
  if (!appended_) {
    appended_ = std::make_unique<AppendedRecord>(file_, *scratch_, size_, check_.value());
  }
  if (appended_->lock()) return true;
  failed_ = true;
  busy_ = appended_->lockBusy();
  reason_ = appended_->failureReason();
  return false;
}

bool RecordAppend::append() {
  if (failed_) return false;
  if (size_ == 0 || appended_->appended()) return true;
  if (appended_->append(kMailboxTailWindow, start_ == RecordStart::AfterEmptyLine
                                                ? afterEmptyLine
                                                : asItIs)) {
    return true;
  }
  failed_ = true;
  reason_ = appended_->failureReason();
  leftBehind_ = appended_->leftBehind();
  return false;
}

const EarlierAppend& RecordAppend::earlier() const {
  return appended_ ? appended_->earlier() : kNothingEarlier;
}

bool RecordAppend::close() {
  // A record given up has nothing left to keep.
  if (discarded_) return true;
  if (!lock() || !append()) return false;
  if (appended_) appended_->keep();
  return true;
}

void RecordAppend::discard() {
  if (appended_ && appended_->appended() && !appended_->takeBack()) {
    failed_ = true;
    reason_ = appended_->failureReason();
    leftBehind_ = true;
    othersBehind_ = appended_->othersBehind();
  }
  failed_ = discarded_ = true;
  // The record reads its bytes from the scratch file: it goes first.
  appended_.reset();
  scratch_.reset();
}

}  // namespace kestron
