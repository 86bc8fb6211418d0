#include "output/code_page_437.h"

#include <array>
#include <cstddef>

namespace kestron {
namespace {

// The Unicode characters of the bytes 128 to 255: accented letters,
// currency signs, the box-drawing set of the message tree, Greek letters
// and mathematical signs.
constexpr std::array<char16_t, 128> kGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128-135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136-143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144-151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152-159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160-167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168-175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176-183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184-191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192-199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200-207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208-215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216-223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224-231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232-239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240-247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248-255
};

// One glyph's UTF-8 form; every glyph lies below U+10000, so it takes two
// or three bytes.
struct Utf8Glyph {
  std::array<char, 3> bytes{};
  // Tells how many of the three bytes count; the zero that pads a two-byte form must not reach the
  // output.
  size_t length = 0;
};

constexpr char byteOf(unsigned value) { return static_cast<char>(value & 0xFF); }

// Two bytes hold 11 bits, hence the limit 0x800: 0x00C7 becomes C3 87, while 0x2500 needs three
// bytes and becomes E2 94 80.
constexpr Utf8Glyph encode(char16_t glyph) {
  Utf8Glyph out;
  unsigned c = glyph;
  if (c < 0x800) {
    out.bytes = {byteOf(0xC0 | (c >> 6)), byteOf(0x80 | (c & 0x3F)), 0};
    out.length = 2;
  } else {
    out.bytes = {byteOf(0xE0 | (c >> 12)), byteOf(0x80 | ((c >> 6) & 0x3F)),
                 byteOf(0x80 | (c & 0x3F))};
    out.length = 3;
  }
  return out;
}

constexpr std::array<Utf8Glyph, 128> encodeAll() {
  std::array<Utf8Glyph, 128> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = encode(kGlyphs[i]);
  return table;
}

constexpr std::array<Utf8Glyph, 128> kUtf8Glyphs = encodeAll();

// The symbols of the control bytes 0 to 31, and of 127.
constexpr std::array<char16_t, 32> kControlGlyphs = {
    0x2400, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};
constexpr char16_t kDeleteGlyph = 0x2302;

constexpr std::array<Utf8Glyph, 32> encodeControls() {
  std::array<Utf8Glyph, 32> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = encode(kControlGlyphs[i]);
  return table;
}

constexpr std::array<Utf8Glyph, 32> kUtf8Controls = encodeControls();
constexpr Utf8Glyph kUtf8Delete = encode(kDeleteGlyph);

}  // namespace

std::string_view utf8OfCodePage437(unsigned char byte) {
  // Dropping the top bit turns 128 to 255 into 0 to 127, so 196 reads entry 68. A byte below 128
  // would stay in range too, but get the glyph of the byte 128 higher.
  const Utf8Glyph& glyph = kUtf8Glyphs[static_cast<size_t>(byte & 0x7F)];
  // The view points into the constant table and stays valid for the whole run.
  return {glyph.bytes.data(), glyph.length};
}

std::string_view utf8OfControlByte(unsigned char byte) {
  const Utf8Glyph& glyph = byte < 32 ? kUtf8Controls[byte] : kUtf8Delete;
  return {glyph.bytes.data(), glyph.length};
}

// Adds behind what `out` already holds, so a caller that reuses the string clears it first.
// `bytes` must not be a view into `out`, whose storage can move as it grows.
void appendUtf8(std::string_view bytes, std::string& out) {
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Where char is signed, bytes from 128 up are negative and would pass the test below as ASCII
    // without this cast.
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 128) continue;
    out.append(bytes.substr(start, i - start));
    out.append(utf8OfCodePage437(byte));
    start = i + 1;
  }
  // Adds the ASCII behind the last translated byte; when that byte ended the text, start equals
  // the size and this adds nothing.
  out.append(bytes.substr(start));
}

}  // namespace kestron
