#include "index/record_append.h"

namespace kestron {
namespace {

// The two bytes an mbox's end is looked at by.
constexpr int64_t kMailboxTailWindow = 2;

RecordJoin afterEmptyLine(std::string_view tail, int64_t /*size*/) {
  return {-1, emptyLineAfter(tail)};
}

RecordJoin asItIs(std::string_view /*tail*/, int64_t /*size*/) { return {-1, {}}; }

}  // namespace

std::string_view emptyLineAfter(std::string_view tail) {
  if (tail.empty() || tail == "\n" || tail.ends_with("\n\n")) return {};
  return tail.ends_with('\n') ? "\n" : "\n\n";
}

bool RecordAppend::write(std::string_view bytes) {
  if (appended_) return false;
  record_.append(bytes);
  return true;
}

bool RecordAppend::finish() {
  if (failed_) return false;
  if (appended_ || record_.empty()) return true;
  appended_ = std::make_unique<AppendedRecord>(
      file_, record_, kMailboxTailWindow,
      start_ == RecordStart::AfterEmptyLine ? afterEmptyLine : asItIs);
  record_.clear();
  if (appended_->appended()) return true;
  failed_ = true;
  reason_ = appended_->failureReason();
  appended_.reset();
  return false;
}

bool RecordAppend::close() {
  if (!finish()) return false;
  if (appended_) appended_->keep();
  appended_.reset();
  return true;
}

void RecordAppend::discard() {
  record_.clear();
  if (appended_ && !appended_->takeBack()) {
    failed_ = true;
    reason_ = appended_->failureReason();
  }
  appended_.reset();
}

}  // namespace kestron
