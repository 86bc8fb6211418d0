#include "text/markup_codes.h"

#include <cstring>

#include "text/message_text.h"

namespace kestron {
namespace {

constexpr char kNulMarker = '\0';
constexpr size_t kSeamBytes = 3;

bool startsCode(const std::string& chunk, size_t at) {
  if (chunk[at] != '@') return false;
  char second = chunk[at + 1];
  return second == 'b' || second == 'l' || second == '@';
}

}  // namespace

void applyMarkupCodes(std::string& chunk, ItemType itemType,
                      int16_t& currentWidth) {
  if (itemType == ItemType::DisplayArticle) currentWidth = kMarkupWidth;
  const size_t length = chunk.size();
  // `at` is the 0-based scan position; a code needs two bytes, so a scan
  // that reaches the chunk's last byte ends.
  size_t at = 0;
  while (at + 1 < length) {
    // Most text holds no "@" at all; the next one that still has a byte
    // behind it is looked up at once.
    const void* found = std::memchr(chunk.data() + at, '@', length - 1 - at);
    if (found == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(found) - chunk.data());
    if (!startsCode(chunk, at)) {
      ++at;
      continue;
    }
    switch (chunk[at + 1]) {
      case 'b': {
        // Removed when at most one byte of the chunk follows the code
        // (that byte is not examined) or when the byte behind it is a
        // control byte; otherwise "@b" is ordinary text.
        bool removed = at + 3 >= length ||
                       static_cast<unsigned char>(chunk[at + 2]) < 32;
        if (removed) chunk[at] = chunk[at + 1] = kNulMarker;
        break;
      }
      case 'l':
        currentWidth = kMarkupWidth;
        chunk[at] = chunk[at + 1] = kNulMarker;
        break;
      default:
        // "@@": the first "@" stays, and the byte behind the pair never
        // starts a code of its own with the second one.
        chunk[at + 1] = kNulMarker;
        break;
    }
    at += 2;
  }
}

void repairSeam(std::string& chunk1, std::string& chunk2) {
  if (chunk2.empty() || chunk1.size() < kSeamBytes) return;
  size_t tail = chunk1.size() - kSeamBytes;
  if (chunk1.find('@', tail) == std::string::npos) return;
  chunk2.insert(0, chunk1, tail, kSeamBytes);
  chunk1.resize(tail);
}

bool holdsMarkupCode(std::string_view chunk) {
  const size_t length = chunk.size();
  size_t at = 0;
  while (at + 1 < length) {
    const void* found = std::memchr(chunk.data() + at, '@', length - 1 - at);
    if (found == nullptr) return false;
    at = static_cast<size_t>(static_cast<const char*>(found) - chunk.data());
    char second = chunk[at + 1];
    if (second == 'b' || second == 'l' || second == '@') return true;
    ++at;
  }
  return false;
}

int16_t resolveMarkupCodes(MessageText& text, const TextSettings& settings) {
  int16_t currentWidth = settings.textWidth;
  applyMarkupCodes(text.chunk1, settings.itemType, currentWidth);
  if (!text.chunk2.empty()) {
    repairSeam(text.chunk1, text.chunk2);
    applyMarkupCodes(text.chunk2, settings.itemType, currentWidth);
  }
  return currentWidth;
}

}  // namespace kestron
