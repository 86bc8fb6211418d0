// Encoded words: header text outside printable ASCII written as
// "=?utf-8?Q?...?=" words of at most 75 characters each, in the Q
// encoding: letters, digits and "!*+-/" stand as they are, a blank is
// "_", every other byte "=" and two hexadecimal digits. A reader joins
// adjacent encoded words without the white space between them, so a text
// cut into words between any two characters reads back whole; the Q
// encoding has no padding, which some readers (GMime) take for the end of
// the text when a word that ends in it is followed by another, and its
// words may stand in a display name as well as in unstructured text.
#ifndef KESTRON_MAIL_ENCODED_WORDS_H_
#define KESTRON_MAIL_ENCODED_WORDS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// The longest encoded word.
inline constexpr size_t kEncodedWordLength = 75;

// Appends the encoded words of the UTF-8 text `text` to `words`; an empty
// text gives no word. No word cuts a character.
void appendEncodedWords(std::string_view text, std::vector<std::string>& words);

}  // namespace kestron

#endif  // KESTRON_MAIL_ENCODED_WORDS_H_
