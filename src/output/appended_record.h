// A record appended whole to a file that other programs may append to at
// the same time (the index, a mailbox), and that stays revocable until the
// caller has put in place what the record stands for. The file's lock is
// taken, its end looked at, the record written, and the lock kept: the
// caller then either keeps the record or takes it back, which leaves the
// file byte for byte as it was. A file whose end cannot be read is not
// written to, so a rule about its end is never applied blind. A record is
// taken back only while the file ends where the record ended: bytes that
// another program wrote behind it (one that took no lock) are never cut,
// and the record then stays, told as such.
//
// An index line is held in memory and written in one append. A mailbox
// record, which can be larger than memory should hold, comes from a
// scratch file and is written in pieces; while it is being written, the
// note beside the mailbox (AppendedFile::readNote) tells where it begins
// and ends and what its bytes' check value is, on the disk before the
// first byte of the record is written. A run that finds such a note under
// the lock knows that the program which wrote it ended in the middle (a
// kill, a power failure): when the mailbox then ends in that record cut
// short (or damaged), and in nothing else, the record is cut off, so that
// the mailbox ends in its last whole message again; a record that is
// whole stays, and one that other bytes follow stays too, as cutting it
// would cut them.
#ifndef KESTRON_OUTPUT_APPENDED_RECORD_H_
#define KESTRON_OUTPUT_APPENDED_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestron {

class AppendedFile;
class ScratchFile;

// How a record joins the file: bytes from `start` on are cut first (-1
// keeps them all), and `lead` goes before the record.
struct RecordJoin {
  int64_t start = -1;
  std::string_view lead;
};

// The file's rule for its end, given its last bytes (at most the window
// asked for) and its length.
using JoinRule = RecordJoin (*)(std::string_view tail, int64_t size);

// What the note of an earlier append told, once looked at under the lock.
struct EarlierAppend {
  enum class Found {
    Nothing,  // no note, or nothing of its record in the file
    Whole,    // its record reached the file whole, and stays
    CutOff,   // its record was cut short, and was cut off
    Kept,     // its record was cut short, but other bytes follow it
  };
  Found found = Found::Nothing;
  // Where its record began, and how many bytes of it were cut off.
  int64_t start = 0;
  int64_t cut = 0;
};

// The note's text for a record appended from `start` (where its lead
// begins) with its own bytes from `recordStart` to `end`, `check` their
// check value and `before` that of the bytes before `start` it follows.
std::string appendNote(int64_t start, int64_t recordStart, int64_t end, uint64_t check,
                       uint64_t before);

class AppendedRecord {
 public:
  // Appends `record` to `file` under its lock, joined by `rule` after a
  // look at the last `window` bytes. When that fails the file is as it was
  // and unlocked, and failureReason says why.
  AppendedRecord(AppendedFile& file, std::string_view record, int64_t window,
                 JoinRule rule);
  // A record of the first `size` bytes of `source`, whose check value is
  // `check`, noted while it is appended: lock, then append.
  AppendedRecord(AppendedFile& file, ScratchFile& source, int64_t size, uint64_t check);
  // A record neither kept nor taken back is taken back.
  ~AppendedRecord();
  AppendedRecord(const AppendedRecord&) = delete;
  AppendedRecord& operator=(const AppendedRecord&) = delete;

  // Takes the file's lock (which may wait); false, with the reason or
  // lockBusy, when it cannot be had.
  bool lock();
  bool lockBusy() const { return busy_; }
  // Under the lock: an earlier append's note looked at and acted on, then
  // the record noted and appended, joined by `rule` after a look at the
  // last `window` bytes. When that fails the file is as it was (but for
  // an earlier record cut off) and unlocked.
  bool append(int64_t window, JoinRule rule);
  // What the look at an earlier append's note found.
  const EarlierAppend& earlier() const { return earlier_; }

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
  // True when a record could not be taken back because other bytes were
  // written behind it meanwhile.
  bool othersBehind() const { return othersBehind_; }

 private:
  enum class State { Failed, Pending, Done };
  bool fail();
  void appendWhole(std::string_view record, int64_t window, JoinRule rule);
  bool lookAtNote();
  bool copySource(int64_t recordStart);
  // The check value of the file's bytes from `from` to `to`.
  std::optional<uint64_t> checkOf(int64_t from, int64_t to);
  void dropNote();

  AppendedFile& file_;
  ScratchFile* source_ = nullptr;
  int64_t sourceSize_ = 0;
  uint64_t check_ = 0;
  State state_ = State::Failed;
  bool locked_ = false;
  bool busy_ = false;
  bool damaged_ = false;
  bool othersBehind_ = false;
  // The note beside the file says an append is under way.
  bool noted_ = false;
  EarlierAppend earlier_;
  // The length before anything was cut, and the bytes cut.
  int64_t oldSize_ = 0;
  int64_t start_ = 0;
  std::string removed_;
  // Where the record ends once it is all written, and whether it was.
  int64_t end_ = 0;
  bool complete_ = false;
  std::string reason_;
};

}  // namespace kestron

#endif  // KESTRON_OUTPUT_APPENDED_RECORD_H_
