// Store texts as UTF-8 text, for the outputs that are UTF-8 whatever the
// run's encoding (mail). Every stored byte becomes one character, the one
// code page 437 shows for it: the letters and signs of the bytes 128 to
// 255, and for the control bytes 0 to 31 and 127 the symbols the screen
// showed in their place, so that no stored byte can act as a line end or a
// terminal command in a reader, and the stored bytes can be told back from
// the characters. Only a body keeps its TABs.
#ifndef KESTRON_TEXT_SCREEN_TEXT_H_
#define KESTRON_TEXT_SCREEN_TEXT_H_

#include <string>
#include <string_view>

namespace kestron {

// True when every byte is printable ASCII (32 to 126).
bool isPrintableAscii(std::string_view bytes);

// Appends `bytes` as header text: every byte one character.
void appendMailText(std::string_view bytes, std::string& out);

// Appends one body line: as header text, except that a TAB stays a TAB.
void appendBodyText(std::string_view bytes, std::string& out);

// The longest UTF-8 form of one stored byte.
inline constexpr size_t kLongestCharacter = 3;

// Copies `bytes` to `to`, which has room for them, and returns whether
// every byte is printable ASCII (32 to 126): the copy is then the bytes'
// own body text. One pass does both, since most lines are plain.
bool copyPrintableAscii(std::string_view bytes, char* to);

// Writes `bytes` as body text (as appendBodyText does) to `to`, which has
// room for kLongestCharacter bytes each, and returns the end.
char* putBodyText(std::string_view bytes, char* to);

}  // namespace kestron

#endif  // KESTRON_TEXT_SCREEN_TEXT_H_
