// The header fields of a mail message, folded: a field is its name and a
// list of tokens with one space between them, and a line that would grow
// beyond 78 characters goes on in the next line at that space (a reader
// unfolds it back to the one space). Lines end in LF here; the message
// writer gives them the line end of the file. Store text that cannot
// stand as it is (bytes outside printable ASCII, runs of spaces, spaces at
// either end, a "=?" a reader would take for an encoded word) is written
// as encoded words.
#ifndef KESTRON_DOCUMENT_MAIL_HEADERS_H_
#define KESTRON_DOCUMENT_MAIL_HEADERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// The line width headers are folded to where their tokens allow.
inline constexpr size_t kHeaderLineWidth = 78;

// Appends "Name: token token ...\n", folded. A field without tokens is
// "Name:" and nothing more.
void appendHeaderField(std::string_view name,
                       const std::vector<std::string>& tokens,
                       std::string& out);

// The tokens of an unstructured store text (a subject, a forum name).
void appendTextTokens(std::string_view storeText,
                      std::vector<std::string>& tokens);

// A field of unstructured store text.
void appendTextField(std::string_view name, std::string_view storeText,
                     std::string& out);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_MAIL_HEADERS_H_
