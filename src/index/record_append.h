// One whole record appended to a file that only grows at its end (the
// mbox of /M). The record's bytes are collected as they are written and
// go to the file in one append when the record is closed, made under the
// file's lock, after the file's end was looked at anew: an append that
// fails is cut off again, so the file holds the whole record or nothing
// of it, also when the run is interrupted, and the records of runs that
// append at the same time never mix. A record that is to stand after an
// empty line (an mbox message) gets the line ends it needs in front of it.
#ifndef KESTRON_INDEX_RECORD_APPEND_H_
#define KESTRON_INDEX_RECORD_APPEND_H_

#include <cstdint>
#include <string>
#include <string_view>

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
  RecordAppend(AppendedFile& file, RecordStart start)
      : file_(file), start_(start) {}

  bool write(std::string_view bytes) override;
  // Appends the record; false, with the file as it was, when it could not.
  bool close() override;
  void discard() override { record_.clear(); }
  std::string failureReason() const override { return reason_; }

 private:
  bool fail();

  AppendedFile& file_;
  RecordStart start_;
  std::string record_;
  std::string reason_;
};

}  // namespace kestron

#endif  // KESTRON_INDEX_RECORD_APPEND_H_
