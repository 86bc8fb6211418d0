#include "text/screen_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "output/code_page_437.h"
#include "text/byte_copy.h"
#include "text/byte_scan.h"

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

// The end of the run of printable ASCII from `from` on: most store text
// is plain, and every byte of a body passes here.
size_t plainRunEnd(std::string_view bytes, size_t from) {
  return firstUnprintable(bytes.data(), from, bytes.size());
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
  return copyPrintable(to, bytes.data(), bytes.size());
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
