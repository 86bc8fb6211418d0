// The header fields of a mail message, folded: a field is its name and a
// run of tokens with one space between them, and a line that would grow
// beyond 78 characters goes on in the next line at that space (a reader
// unfolds it back to the one space). Lines end in LF here; the message
// writer gives them the line end of the file. Store text that cannot
// stand as it is (bytes outside printable ASCII, runs of spaces, spaces at
// either end, a "=?" a reader would take for an encoded word) is written
// as encoded words.
#ifndef KESTRON_MAIL_MAIL_HEADERS_H_
#define KESTRON_MAIL_MAIL_HEADERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// The line width headers are folded to where their tokens allow.
inline constexpr size_t kHeaderLineWidth = 78;

// One field being appended to `out`. Tokens are written in place: a token
// that takes its line beyond the width, behind another token, moves to a
// line of its own.
class HeaderField {
 public:
  // Appends "Name:".
  HeaderField(std::string_view name, std::string& out);
  // Starts a token (its space is written); append the token to the string
  // returned, then call endToken.
  std::string& beginToken();
  void endToken();
  void token(std::string_view text) {
    beginToken().append(text);
    endToken();
  }
  // Adds the tokens of an unstructured store text (a subject, a forum
  // name).
  void storeText(std::string_view text);
  // Ends the field's last line.
  void end() { out_.push_back('\n'); }

 private:
  std::string& out_;
  size_t lineStart_;
  size_t tokenStart_ = 0;
  bool lineHasToken_ = false;
};

// "Name: token token ...\n", folded.
void appendHeaderField(std::string_view name, const std::vector<std::string>& tokens,
                       std::string& out);

// A field of unstructured store text.
void appendTextField(std::string_view name, std::string_view storeText, std::string& out);

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_HEADERS_H_
