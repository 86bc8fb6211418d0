#include "html/html_text.h"

#include <array>
#include <cstdint>

#include "output/code_page_437.h"
#include "platform/decimal_digits.h"

namespace kestron {
namespace {

// What a byte of stored text becomes, when it is not itself: nothing is
// written for a byte that stays as it is.
constexpr std::string_view kAmp = "&amp;";
constexpr std::string_view kLess = "&lt;";
constexpr std::string_view kGreater = "&gt;";
constexpr std::string_view kQuote = "&quot;";

std::string_view escapeOf(char c) {
  switch (c) {
    case '&':
      return kAmp;
    case '<':
      return kLess;
    case '>':
      return kGreater;
    case '"':
      return kQuote;
    default:
      return {};
  }
}

// 1 for the bytes of stored text that are written as they are: printable
// ASCII other than the four that markup gives a meaning to.
constexpr std::array<bool, 256> plainStoreBytes() {
  std::array<bool, 256> plain{};
  for (int c = 32; c < 127; ++c) plain[static_cast<size_t>(c)] = true;
  plain['&'] = plain['<'] = plain['>'] = plain['"'] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainStore = plainStoreBytes();

// The character a stored byte that is not plain stands for: escaped, a
// code page 437 glyph or a control byte's symbol.
std::string_view characterOf(unsigned char c, bool escape) {
  if (c >= 128) return utf8OfCodePage437(c);
  if (c < 32 || c == 127) return utf8OfControlByte(c);
  return escape ? escapeOf(static_cast<char>(c)) : std::string_view();
}

void appendStoreBytes(std::string_view bytes, std::string& out, bool escape) {
  size_t plainStart = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (kPlainStore[c]) continue;
    std::string_view replacement = characterOf(c, escape);
    if (replacement.empty()) continue;  // '&' and the like, unescaped
    out.append(bytes.substr(plainStart, i - plainStart));
    out.append(replacement);
    plainStart = i + 1;
  }
  out.append(bytes.substr(plainStart));
}

}  // namespace

void appendEscaped(std::string_view text, std::string& out) {
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string_view replacement = escapeOf(text[i]);
    if (replacement.empty()) continue;
    out.append(text.substr(plainStart, i - plainStart));
    out.append(replacement);
    plainStart = i + 1;
  }
  out.append(text.substr(plainStart));
}

void appendStoreText(std::string_view bytes, std::string& out) {
  appendStoreBytes(bytes, out, true);
}

void appendStoreCharacters(std::string_view bytes, std::string& out) {
  appendStoreBytes(bytes, out, false);
}

void appendNumber(int64_t number, std::string& out) {
  char digits[kLongestDecimal];
  char* end = putDecimal(digits, number);
  out.append(digits, static_cast<size_t>(end - digits));
}

}  // namespace kestron
