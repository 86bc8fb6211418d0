// The index file: opened once per run for appending (created when missing)
// and closed at the end. It only ever grows by whole lines, also when other
// runs append to it at the same time: each line is one append made under
// an exclusive lock, and a line that could not be stored whole is cut off
// again. Old text editors ended a file with byte 26; when one of the last
// 128 bytes is 26 (and no line end follows it), a new line starts at the
// first such byte and replaces the rest. A last line left without its line
// end gets CR LF before the new line, so that every record starts a line
// of its own. The end is looked at anew under the lock for every line, so
// a line another run appended meanwhile is never cut, and an end that
// cannot be read is not written behind. Complete lines already in the file
// are never rewritten, and an index that gets no line stays untouched (a
// missing one is not created).
//
// A line stays revocable while its file's document is put in place: it is
// kept only once the document stands there, and taken back otherwise.
#ifndef KESTRON_INDEX_INDEX_FILE_H_
#define KESTRON_INDEX_INDEX_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/appended_record.h"
#include "platform/host.h"

namespace kestron {

// Where appending starts in an index file whose existing content ends with
// `tail` (its last bytes, at most 128) and which is `size` bytes long: at
// the first byte 26 of the tail behind its last LF, or -1 to keep the whole
// file. A byte 26 inside a complete line is text, never an end mark.
int64_t appendStart(std::string_view tail, int64_t size);

// How a line joins an index ending in `tail` (its last bytes, up to 129:
// one before the window of the end mark) of `size` bytes: where the end
// mark is cut, and a CR LF when the byte before the line is no LF.
RecordJoin indexLineJoin(std::string_view tail, int64_t size);

class IndexFile {
 public:
  explicit IndexFile(std::unique_ptr<AppendedFile> file);

  // Appends one whole line (its line end included) under the lock, which
  // the record holds until it is kept or taken back. When it could not be
  // stored the index is as it was before.
  std::unique_ptr<AppendedRecord> appendLine(std::string_view line);
  // Appends and keeps a line; false when it could not be stored.
  bool appendAndKeep(std::string_view line);
  // True when the end of the index can be read, as every line needs;
  // false, with the reason, when it cannot.
  bool endReadable();
  // Closes the file; false when that failed.
  bool close();
  // The system's words for the latest failure.
  const std::string& failureReason() const { return reason_; }

 private:
  std::unique_ptr<AppendedFile> file_;
  std::string reason_;
};

// Opens the index; without a file (an empty name, or the system's reason)
// when it cannot be opened.
Opened<IndexFile> openIndexFile(Host& host, const std::string& name);

}  // namespace kestron

#endif  // KESTRON_INDEX_INDEX_FILE_H_
