// Text as it goes into a page. The program's own texts are UTF-8 and are
// escaped for an element's content or for an attribute value, which every
// template quotes with '"'. Stored texts are code page 437 bytes: each byte
// becomes one character, the glyph code page 437 shows for it, and a
// control byte (TAB, LF and CR among them) the symbol the screen showed in
// its place, so that a name or a subject stays on one line and no stored
// byte can act as markup, as an entity or as a control character. Bodies,
// which keep their line ends and TABs, have their own unit (body_html).
#ifndef KESTRON_HTML_HTML_TEXT_H_
#define KESTRON_HTML_HTML_TEXT_H_

#include <string>
#include <string_view>

namespace kestron {

// Appends UTF-8 `text` with "&", "<", ">" and '"' escaped: fit for element
// content and for a quoted attribute value alike.
void appendEscaped(std::string_view text, std::string& out);

// Appends stored bytes as escaped UTF-8, every byte one character.
void appendStoreText(std::string_view bytes, std::string& out);

// The same without the escaping, for texts that are not HTML (the search
// data, which escapes for its own syntax).
void appendStoreCharacters(std::string_view bytes, std::string& out);

// Appends the decimal digits of `number`, a "-" before a negative one.
void appendNumber(int64_t number, std::string& out);

}  // namespace kestron

#endif  // KESTRON_HTML_HTML_TEXT_H_
