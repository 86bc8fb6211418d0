#include "document/mail_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(KESTRON_PLAIN_SCAN)
#include <emmintrin.h>
#endif

#include "output/code_page_437.h"

namespace kestron {
namespace {

// The symbols of the control bytes 0 to 31. Byte 0 shows nothing on the
// screen; it takes the sign for a null so that it stays visible and
// distinct.
constexpr std::array<std::string_view, 32> kControlSymbols = {
    "\u2400", "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
    "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
    "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
    "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC"};
constexpr std::string_view kDeleteSymbol = "\u2302";

bool isPrintable(unsigned char c) { return c >= 32 && c < 127; }

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = 0x8080808080808080u;

// Nonzero when any of the eight bytes of `word` is outside printable
// ASCII: a byte at 128 or more has its high bit; one below 32 borrows in
// the subtraction; byte 127 becomes 0 in the exclusive or. A borrow can
// mark a byte above one already marked, never one alone.
uint64_t nonPrintableBytes(uint64_t word) {
  uint64_t del = word ^ (127 * kOnes);
  return (word | ((word - 32 * kOnes) & ~word) | ((del - kOnes) & ~del)) & kHighBits;
}

// The end of the run of printable ASCII from `from` on, eight bytes a
// step: most store text is plain, and every byte of a body passes here.
size_t plainRunEnd(std::string_view bytes, size_t from) {
  size_t at = from;
#if defined(__SSE2__) && !defined(KESTRON_PLAIN_SCAN)
  // Sixteen bytes a step: a byte below 32 taken as signed (every byte
  // from 128 on is too), or above 126, ends the run.
  const __m128i space = _mm_set1_epi8(32);
  const __m128i tilde = _mm_set1_epi8(126);
  while (at + 16 <= bytes.size()) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
    int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, tilde)));
    if (mask != 0)
      return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    at += 16;
  }
#endif
  while (at + 8 <= bytes.size()) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    if (nonPrintableBytes(word) != 0) break;
    at += 8;
  }
  while (at < bytes.size() && isPrintable(static_cast<unsigned char>(bytes[at]))) {
    ++at;
  }
  return at;
}

void appendCharacters(std::string_view bytes, std::string& out, bool keepTabs) {
  size_t plainStart = 0;
  for (size_t i = plainRunEnd(bytes, 0); i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (isPrintable(c) || (keepTabs && c == '\t')) continue;
    out.append(bytes.substr(plainStart, i - plainStart));
    if (c >= 128) {
      out.append(utf8OfCodePage437(c));
    } else if (c == 127) {
      out.append(kDeleteSymbol);
    } else {
      out.append(kControlSymbols[c]);
    }
    plainStart = i + 1;
  }
  out.append(bytes.substr(plainStart));
}

}  // namespace

bool isPrintableAscii(std::string_view bytes) {
  return plainRunEnd(bytes, 0) == bytes.size();
}

bool copyPrintableAscii(std::string_view bytes, char* to) {
  const char* from = bytes.data();
  const size_t count = bytes.size();
#if defined(__SSE2__) && !defined(KESTRON_PLAIN_SCAN)
  if (count >= 16) {
    // Sixteen bytes a step, the last step ending at the last byte (it may
    // copy some bytes twice); a byte below 32 taken as signed (every byte
    // from 128 on is too), or above 126, is marked.
    const __m128i space = _mm_set1_epi8(32);
    const __m128i tilde = _mm_set1_epi8(126);
    __m128i marked = _mm_setzero_si128();
    auto step = [&](size_t at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
      marked = _mm_or_si128(
          marked, _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, tilde)));
    };
    size_t at = 0;
    for (; at + 16 <= count; at += 16) step(at);
    if (at < count) step(count - 16);
    return _mm_movemask_epi8(marked) == 0;
  }
#endif
  if (count >= 8) {
    // Eight bytes a step, the last step ending at the last byte.
    uint64_t word = 0;
    uint64_t last = 0;
    uint64_t marked = 0;
    for (size_t at = 0; at + 8 <= count; at += 8) {
      std::memcpy(&word, from + at, sizeof word);
      std::memcpy(to + at, &word, sizeof word);
      marked |= nonPrintableBytes(word);
    }
    std::memcpy(&last, from + count - 8, sizeof last);
    std::memcpy(to + count - 8, &last, sizeof last);
    return (marked | nonPrintableBytes(last)) == 0;
  }
  bool printable = true;
  for (size_t at = 0; at < count; ++at) {
    to[at] = from[at];
    printable = printable && isPrintable(static_cast<unsigned char>(from[at]));
  }
  return printable;
}

char* putBodyText(std::string_view bytes, char* to) {
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (isPrintable(c) || c == '\t') {
      *to++ = byte;
      continue;
    }
    std::string_view symbol = c >= 128   ? utf8OfCodePage437(c)
                              : c == 127 ? kDeleteSymbol
                                         : kControlSymbols[c];
    std::memcpy(to, symbol.data(), symbol.size());
    to += symbol.size();
  }
  return to;
}

void appendMailText(std::string_view bytes, std::string& out) {
  appendCharacters(bytes, out, false);
}

void appendBodyText(std::string_view bytes, std::string& out) {
  appendCharacters(bytes, out, true);
}

}  // namespace kestron
