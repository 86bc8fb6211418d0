// The index file: opened once per run for appending (created when missing)
// and closed at the end. Old text editors ended a file with byte 26; when one
// of the last 128 bytes is 26 (and no line end follows it), the new lines
// start at the first such byte and replace it (the cut is made when the
// first line is written, so an index that gets no line stays untouched).
// Complete lines already in the file are never rewritten.
#ifndef KESTRON_INDEX_INDEX_FILE_H_
#define KESTRON_INDEX_INDEX_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "output/code_page_437.h"

namespace kestron {

class Host;
class TextWriter;

// Where appending starts in an index file whose existing content ends with
// `tail` (its last bytes, at most 128) and which is `size` bytes long: at
// the first byte 26 of the tail behind its last LF, or -1 to keep the whole
// file. A byte 26 inside a complete line is text, never an end mark.
int64_t appendStart(std::string_view tail, int64_t size);

// Opens the index as a file channel writing `encoding`; null when it cannot
// be opened (or the name is empty).
std::unique_ptr<TextWriter> openIndexFile(
    Host& host, const std::string& name,
    OutputEncoding encoding = OutputEncoding::CodePage437);

}  // namespace kestron

#endif  // KESTRON_INDEX_INDEX_FILE_H_
