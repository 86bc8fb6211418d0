// The index file: opened once per run for appending (created when missing)
// and closed at the end. It only ever grows by whole lines, also when other
// runs append to it at the same time: each line is one append made under
// an exclusive lock, and a line that could not be stored whole is cut off
// again. Old text editors ended a file with byte 26; when one of the last
// 128 bytes is 26 (and no line end follows it), a new line starts at the
// first such byte and replaces the rest. The end is looked at anew under
// the lock for every line, so a line another run appended meanwhile is
// never cut. Complete lines already in the file are never rewritten, and
// an index that gets no line stays untouched.
#ifndef KESTRON_INDEX_INDEX_FILE_H_
#define KESTRON_INDEX_INDEX_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace kestron {

// Where appending starts in an index file whose existing content ends with
// `tail` (its last bytes, at most 128) and which is `size` bytes long: at
// the first byte 26 of the tail behind its last LF, or -1 to keep the whole
// file. A byte 26 inside a complete line is text, never an end mark.
int64_t appendStart(std::string_view tail, int64_t size);

class IndexFile {
 public:
  explicit IndexFile(std::unique_ptr<AppendedFile> file);

  // Appends one whole line (its line end included). False when it could
  // not be stored: the index is then as it was before.
  bool appendLine(std::string_view line);
  // Closes the file; false when it failed or any line could not be stored.
  bool close();
  // The system's words for the first failure.
  const std::string& failureReason() const { return reason_; }

 private:
  bool fail();
  std::unique_ptr<AppendedFile> file_;
  bool failed_ = false;
  std::string reason_;
};

// Opens the index; without a file (an empty name, or the system's reason)
// when it cannot be opened.
Opened<IndexFile> openIndexFile(Host& host, const std::string& name);

}  // namespace kestron

#endif  // KESTRON_INDEX_INDEX_FILE_H_
