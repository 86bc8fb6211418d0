#include "text/markup_codes.h"

#include <algorithm>
#include <cstring>

#include "text/message_text.h"

namespace kestron {
namespace {

constexpr char kNulMarker = '\0';
constexpr size_t kSeamBytes = 3;

bool startsCode(const char* chunk, size_t at) {
  if (chunk[at] != '@') return false;
  char second = chunk[at + 1];
  return second == 'b' || second == 'l' || second == '@';
}

// Makes chunk[at] a NUL marker, first noting its byte where asked to.
void mark(char* chunk, size_t at, std::vector<MarkupChange>* changes) {
  if (changes != nullptr) changes->push_back({static_cast<uint32_t>(at), chunk[at]});
  chunk[at] = kNulMarker;
}

}  // namespace

void applyMarkupCodes(char* chunk, size_t length, ItemType itemType,
                      int16_t& currentWidth, std::vector<MarkupChange>* changes) {
  if (itemType == ItemType::DisplayArticle) currentWidth = kMarkupWidth;
  // `at` is the 0-based scan position; a code needs two bytes, so a scan
  // that reaches the chunk's last byte ends.
  size_t at = 0;
  while (at + 1 < length) {
    // Most text holds no "@" at all; the next one that still has a byte
    // behind it is looked up at once.
    const void* found = std::memchr(chunk + at, '@', length - 1 - at);
    if (found == nullptr) break;
    at = static_cast<size_t>(static_cast<const char*>(found) - chunk);
    if (!startsCode(chunk, at)) {
      ++at;
      continue;
    }
    switch (chunk[at + 1]) {
      case 'b': {
        // Removed when at most one byte of the chunk follows the code
        // (that byte is not examined) or when the byte behind it is a
        // control byte; otherwise "@b" is ordinary text.
        bool removed = at + 3 >= length || static_cast<unsigned char>(chunk[at + 2]) < 32;
        if (removed) {
          mark(chunk, at, changes);
          mark(chunk, at + 1, changes);
        }
        break;
      }
      case 'l':
        currentWidth = kMarkupWidth;
        mark(chunk, at, changes);
        mark(chunk, at + 1, changes);
        break;
      default:
        // "@@": the first "@" stays, and the byte behind the pair never
        // starts a code of its own with the second one.
        mark(chunk, at + 1, changes);
        break;
    }
    at += 2;
  }
}

void applyMarkupCodes(std::string& chunk, ItemType itemType, int16_t& currentWidth) {
  applyMarkupCodes(chunk.data(), chunk.size(), itemType, currentWidth, nullptr);
}

void repairSeam(std::string& chunk1, std::string& chunk2) {
  if (chunk2.empty() || chunk1.size() < kSeamBytes) return;
  size_t tail = chunk1.size() - kSeamBytes;
  if (chunk1.find('@', tail) == std::string::npos) return;
  chunk2.insert(0, chunk1, tail, kSeamBytes);
  chunk1.resize(tail);
}

ResolvedBody resolveMarkupCodesInPlace(char* body, size_t size,
                                       const TextSettings& settings,
                                       std::vector<MarkupChange>* changes) {
  int16_t currentWidth = settings.textWidth;
  const auto chunk = static_cast<size_t>(kChunkCapacity);
  applyMarkupCodes(body, std::min(size, chunk), settings.itemType, currentWidth, changes);
  if (size <= chunk) return {currentWidth, size};
  // The seam repair moves the first chunk's last 3 bytes, as resolved, to
  // the front of the second; here the second chunk just begins earlier.
  size_t seam = chunk;
  if (std::memchr(body + chunk - kSeamBytes, '@', kSeamBytes) != nullptr)
    seam -= kSeamBytes;
  size_t noted = changes != nullptr ? changes->size() : 0;
  applyMarkupCodes(body + seam, size - seam, settings.itemType, currentWidth, changes);
  if (changes != nullptr) {
    for (size_t i = noted; i < changes->size(); ++i) {
      (*changes)[i].at += static_cast<uint32_t>(seam);
    }
  }
  return {currentWidth, seam};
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
