// Encoded words: header text outside printable ASCII written as
// "=?utf-8?B?...?=" words of at most 75 characters each. A reader joins
// adjacent encoded words without the white space between them, so a text
// cut into words anywhere between two characters reads back whole.
#ifndef KESTRON_DOCUMENT_ENCODED_WORDS_H_
#define KESTRON_DOCUMENT_ENCODED_WORDS_H_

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

#endif  // KESTRON_DOCUMENT_ENCODED_WORDS_H_
