// The markup codes of message bodies: "@b" (removed before a control byte
// or at a chunk's end), "@l" (removed; the body is written at 80 columns)
// and "@@" (one "@" stays). Removed code bytes become NUL markers, so a
// chunk keeps its length. A body of more than 32,767 bytes is resolved as
// two chunks; the seam repair moves a code cut by the chunk boundary into
// the second chunk before that chunk is resolved.
#ifndef KESTRON_TEXT_MARKUP_CODES_H_
#define KESTRON_TEXT_MARKUP_CODES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "store/item_type.h"

namespace kestron {

struct MessageText;
struct TextSettings;

// Width of the lines of a body switched by "@l" and of a display article.
inline constexpr int16_t kMarkupWidth = 80;

// Resolves the codes of one chunk in place (its length is chunk.size())
// and sets `currentWidth` to 80 for "@l" and for a display article.
void applyMarkupCodes(std::string& chunk, ItemType itemType,
                      int16_t& currentWidth);

// When an "@" is among the last 3 bytes of `chunk1`, moves those 3 bytes
// to the front of `chunk2`. Does nothing while `chunk2` is empty.
void repairSeam(std::string& chunk1, std::string& chunk2);

// The markup step of one body: resolves both chunks (with the seam repair
// between them) and returns the body's width, `textWidth` unless a code or
// the item type switched it to 80; 0 means unfilled output.
int16_t resolveMarkupCodes(MessageText& text, const TextSettings& settings);

// Whether the markup step can change anything in `chunk` but the width of
// a display article: an "@" followed by "b", "l" or "@". A chunk without
// one comes out of the step as it went in.
bool holdsMarkupCode(std::string_view chunk);

}  // namespace kestron

#endif  // KESTRON_TEXT_MARKUP_CODES_H_
