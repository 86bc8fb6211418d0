#include "text/screen_text.h"

#include <cstdint>
#include <cstring>

#include "output/code_page_437.h"
#include "text/byte_copy.h"
#include "text/byte_scan.h"

namespace kestron {
namespace {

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
    out.append(c >= 128 ? utf8OfCodePage437(c) : utf8OfControlByte(c));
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
    std::string_view symbol = c >= 128 ? utf8OfCodePage437(c) : utf8OfControlByte(c);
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
