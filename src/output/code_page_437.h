// The characters code page 437 shows for the bytes 128 to 255, and the
// translation of output text into UTF-8 that /U asks for. Bytes below 128
// are the same in both, so line ends, NUL markers and every ASCII text
// pass through unchanged, and each byte stays one character: a line
// measured in bytes before the translation has as many characters after it.
#ifndef KESTRON_OUTPUT_CODE_PAGE_437_H_
#define KESTRON_OUTPUT_CODE_PAGE_437_H_

#include <string>
#include <string_view>

namespace kestron {

enum class OutputEncoding {
  CodePage437,  // the bytes as they are
  Utf8,         // bytes 128 to 255 as the UTF-8 of their code page 437 glyph
};

// The UTF-8 bytes (two or three) of the glyph code page 437 shows for
// `byte`, which is at least 128.
std::string_view utf8OfCodePage437(unsigned char byte);

// Appends `bytes`, read as code page 437, to `out` as UTF-8.
void appendUtf8(std::string_view bytes, std::string& out);

// The UTF-8 bytes of the symbol the screen showed in place of a control
// byte (0 to 31, or 127): the faces, suits, arrows and signs of code page
// 437, so that a stored control byte can never act as one where the text
// is shown. Byte 0, which the screen left blank, takes the sign for a null
// so that it stays visible.
std::string_view utf8OfControlByte(unsigned char byte);

}  // namespace kestron

#endif  // KESTRON_OUTPUT_CODE_PAGE_437_H_
