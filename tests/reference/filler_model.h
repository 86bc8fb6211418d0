// The message text steps taken literally, slow and step by step, as the
// reference the fast code is compared with by the conformance tests and the
// fuzz targets: the filler's nextLine with 1-based positions, a line buffer
// of blanks, the window that grows at NUL markers and the byte examined
// behind it; the markup step; and a whole body as it is written.
#ifndef KESTRON_TESTS_REFERENCE_FILLER_MODEL_H_
#define KESTRON_TESTS_REFERENCE_FILLER_MODEL_H_

#include <cstdint>
#include <string>

#include "store/item_type.h"

namespace kestron::reference {

// One line of `body` at width `w` and tab width `b` (both as the writer
// passes them: w at least 1, b at least 2); lowers `remaining`.
std::string modelNextLine(const std::string& body, int w, int b, int32_t& remaining);

// The markup codes of one chunk resolved in place; `width` becomes 80 for
// "@l" and for a display article.
void modelMarkup(std::string& chunk, ItemType type, int16_t& width);

// The whole body as written: chunks, markup with the seam repair, then the
// model filler or the unfilled chunks, and a thread's closing lines.
std::string modelDocument(const std::string& body, ItemType type, int16_t textWidth,
                          int b);

}  // namespace kestron::reference

#endif  // KESTRON_TESTS_REFERENCE_FILLER_MODEL_H_
