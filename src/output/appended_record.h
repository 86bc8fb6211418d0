// A record appended whole to a file that other programs may append to at
// the same time (the index, a mailbox), and that stays revocable until the
// caller has put in place what the record stands for. The file's lock is
// taken, its end looked at, the record written in one append, and the lock
// kept: the caller then either keeps the record or takes it back, which
// leaves the file byte for byte as it was. A file whose end cannot be read
// is not written to, so a rule about its end is never applied blind.
#ifndef KESTRON_OUTPUT_APPENDED_RECORD_H_
#define KESTRON_OUTPUT_APPENDED_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

class AppendedFile;

// How a record joins the file: bytes from `start` on are cut first (-1
// keeps them all), and `lead` goes before the record.
struct RecordJoin {
  int64_t start = -1;
  std::string_view lead;
};

// The file's rule for its end, given its last bytes (at most the window
// asked for) and its length.
using JoinRule = RecordJoin (*)(std::string_view tail, int64_t size);

class AppendedRecord {
 public:
  // Appends `record` to `file` under its lock, joined by `rule` after a
  // look at the last `window` bytes. When that fails the file is as it was
  // and unlocked, and failureReason says why.
  AppendedRecord(AppendedFile& file, std::string_view record, int64_t window,
                 JoinRule rule);
  // A record neither kept nor taken back is taken back.
  ~AppendedRecord();
  AppendedRecord(const AppendedRecord&) = delete;
  AppendedRecord& operator=(const AppendedRecord&) = delete;

  bool appended() const { return state_ == State::Pending; }
  // Keeps the record and lets other writers in.
  void keep();
  // Cuts the record off again (and puts back what was cut for it), then
  // lets other writers in; false, with the reason, when the file could
  // not be brought back.
  bool takeBack();
  const std::string& failureReason() const { return reason_; }
  // True when an append that failed could not be cut off again: part of
  // the record stays in the file.
  bool leftBehind() const { return damaged_; }

 private:
  enum class State { Failed, Pending, Done };
  bool fail();
  void append(std::string_view record, int64_t window, JoinRule rule);

  AppendedFile& file_;
  State state_ = State::Failed;
  bool locked_ = false;
  bool damaged_ = false;
  // The length before anything was cut, and the bytes cut.
  int64_t oldSize_ = 0;
  int64_t start_ = 0;
  std::string removed_;
  std::string reason_;
};

}  // namespace kestron

#endif  // KESTRON_OUTPUT_APPENDED_RECORD_H_
