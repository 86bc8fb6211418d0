// One document appended whole to a file that only grows at its end (the
// mbox of /M), as an OutputFile for a TextWriter: the bytes are collected
// as they are written; finish appends them in one piece under the file's
// lock as an AppendedRecord, which stays revocable while the rest of the
// file's conversion (its index line) is done; close keeps it, discard
// takes it back, so the file holds the whole record or nothing of it. A
// record that is to stand after an empty line (an mbox message) gets the
// line ends it needs in front of it.
#ifndef KESTRON_INDEX_RECORD_APPEND_H_
#define KESTRON_INDEX_RECORD_APPEND_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/appended_record.h"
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
  RecordAppend(AppendedFile& file, RecordStart start) : file_(file), start_(start) {}

  bool write(std::string_view bytes) override;
  // Appends the record under the lock, which it holds until close or
  // discard; false, with the file as it was, when it could not.
  bool finish() override;
  // Keeps the record (appending it first when finish was not called).
  bool close() override;
  // Takes the record back, or drops it when it was never appended.
  void discard() override;
  std::string failureReason() const override { return reason_; }

 private:
  AppendedFile& file_;
  RecordStart start_;
  std::string record_;
  std::unique_ptr<AppendedRecord> appended_;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace kestron

#endif  // KESTRON_INDEX_RECORD_APPEND_H_
