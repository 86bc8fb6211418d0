// One document appended whole to a file that only grows at its end (the
// mbox of /Mname), as an OutputFile for a TextWriter: the bytes go to a
// scratch file as they are written, so that a record of any size costs no
// memory; once complete, it is appended under the file's lock as an
// AppendedRecord (noted beside the file while it is written), which stays
// revocable while the rest of the file's conversion (its index line) is
// done; close keeps it, discard takes it back, so the file holds the whole
// record or nothing of it. A record that is to stand after an empty line
// (an mbox message) gets the line ends it needs in front of it.
#ifndef KESTRON_INDEX_RECORD_APPEND_H_
#define KESTRON_INDEX_RECORD_APPEND_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/appended_record.h"
#include "output/record_check.h"
#include "platform/host.h"

namespace kestron {

// What a record needs in front of it, seen from the file's last bytes.
enum class RecordStart { AsItIs, AfterEmptyLine };

// The line ends an AfterEmptyLine record needs behind `tail`, the file's
// last two bytes (fewer in a shorter file): none in an empty file or after
// an empty line.
std::string_view emptyLineAfter(std::string_view tail);

class RecordAppend : public OutputFile {
 public:
  RecordAppend(AppendedFile& file, std::unique_ptr<ScratchFile> scratch,
               RecordStart start);

  bool write(std::string_view bytes) override;
  // The record is complete in its scratch file; false when it is not.
  bool finish() override;
  // Takes the file's lock, which may wait for other programs (interrupts
  // should still end the run meanwhile); false, with the reason or
  // lockBusy, when it cannot be had.
  bool lock();
  bool lockBusy() const { return busy_; }
  // Appends the record under the lock, which it holds until close or
  // discard; false, with the file as it was, when it could not.
  bool append();
  // What the append found of an earlier one that did not end.
  const EarlierAppend& earlier() const;
  // Keeps the record (locking and appending it first when that was not
  // done).
  bool close() override;
  // Takes the record back, or drops it when it was never appended.
  void discard() override;
  std::string failureReason() const override { return reason_; }
  // After a failed append or take-back: part or all of the record stays
  // in the file (othersBehind: as other bytes follow it).
  bool leftBehind() const { return leftBehind_; }
  bool othersBehind() const { return othersBehind_; }

 private:
  AppendedFile& file_;
  std::unique_ptr<ScratchFile> scratch_;
  RecordStart start_;
  int64_t size_ = 0;
  RecordCheck check_;
  std::unique_ptr<AppendedRecord> appended_;
  bool failed_ = false;
  bool discarded_ = false;
  bool busy_ = false;
  bool leftBehind_ = false;
  bool othersBehind_ = false;
  std::string reason_;
};

}  // namespace kestron

#endif  // KESTRON_INDEX_RECORD_APPEND_H_
