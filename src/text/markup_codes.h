// The markup codes of message bodies: "@b" (removed before a control byte
// or at a chunk's end), "@l" (removed; the body is written at 80 columns)
// and "@@" (one "@" stays). Removed code bytes become NUL markers, so a
// chunk keeps its length. A body of more than 32,767 bytes is resolved as
// two chunks; the seam repair moves a code cut by the chunk boundary into
// the second chunk before that chunk is resolved.
#ifndef KESTRON_TEXT_MARKUP_CODES_H_
#define KESTRON_TEXT_MARKUP_CODES_H_

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "store/item_type.h"

namespace kestron {

struct MessageText;
struct TextSettings;

// Width of the lines of a body switched by "@l" and of a display article.
inline constexpr int16_t kMarkupWidth = 80;

// Resolves the codes of one chunk in place (its length is chunk.size())
// and sets `currentWidth` to 80 for "@l" and for a display article.
void applyMarkupCodes(std::string& chunk, ItemType itemType, int16_t& currentWidth);

// A byte the markup step made a NUL marker, and what it was.
struct MarkupChange {
  uint32_t at;
  char byte;
};

// The same for `length` bytes held elsewhere; each byte it changes is
// noted in `changes` (when given), so that they can be put back.
void applyMarkupCodes(char* chunk, size_t length, ItemType itemType,
                      int16_t& currentWidth, std::vector<MarkupChange>* changes);

// When an "@" is among the last 3 bytes of `chunk1`, moves those 3 bytes
// to the front of `chunk2`. Does nothing while `chunk2` is empty.
void repairSeam(std::string& chunk1, std::string& chunk2);

// The markup step of one body: resolves both chunks (with the seam repair
// between them) and returns the body's width, `textWidth` unless a code or
// the item type switched it to 80; 0 means unfilled output.
int16_t resolveMarkupCodes(MessageText& text, const TextSettings& settings);

// The same step for a whole body of at most two chunks where it lies, its
// first chunk being its first 32,767 bytes: the chunks come out exactly as
// resolveMarkupCodes leaves them, one behind the other. Gives the width
// and where the second chunk begins (the seam repair moves its start 3
// bytes forward); each byte changed is noted in `changes` when given.
struct ResolvedBody {
  int16_t width;
  size_t secondChunk;
};
ResolvedBody resolveMarkupCodesInPlace(char* body, size_t size,
                                       const TextSettings& settings,
                                       std::vector<MarkupChange>* changes);

}  // namespace kestron

#endif  // KESTRON_TEXT_MARKUP_CODES_H_
