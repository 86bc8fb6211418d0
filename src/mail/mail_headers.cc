#include "mail/mail_headers.h"

#include "mail/encoded_words.h"
#include "text/screen_text.h"

namespace kestron {
namespace {

// Text that a reader gives back byte for byte when it stands as it is:
// printable ASCII words with one space between them, no "=?".
bool standsAsItIs(std::string_view text) {
  if (!isPrintableAscii(text)) return false;
  if (text.find("=?") != std::string_view::npos) return false;
  if (text.find("  ") != std::string_view::npos) return false;
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

}  // namespace

HeaderField::HeaderField(std::string_view name, std::string& out)
    : out_(out), lineStart_(out.size()) {
  out_.append(name);
  out_.push_back(':');
}

std::string& HeaderField::beginToken() {
  tokenStart_ = out_.size();
  out_.push_back(' ');
  return out_;
}

void HeaderField::endToken() {
  if (lineHasToken_ && out_.size() - lineStart_ > kHeaderLineWidth) {
    out_.insert(tokenStart_, 1, '\n');
    lineStart_ = tokenStart_ + 1;
  }
  lineHasToken_ = true;
}

void HeaderField::storeText(std::string_view text) {
  if (standsAsItIs(text)) {
    while (!text.empty()) {
      size_t space = text.find(' ');
      token(text.substr(0, space));
      if (space == std::string_view::npos) break;
      text.remove_prefix(space + 1);
    }
    return;
  }
  std::string characters;
  appendMailText(text, characters);
  std::vector<std::string> words;
  appendEncodedWords(characters, words);
  for (const std::string& word : words) token(word);
}

void appendHeaderField(std::string_view name, const std::vector<std::string>& tokens,
                       std::string& out) {
  HeaderField field(name, out);
  for (const std::string& token : tokens) field.token(token);
  field.end();
}

void appendTextField(std::string_view name, std::string_view storeText,
                     std::string& out) {
  HeaderField field(name, out);
  field.storeText(storeText);
  field.end();
}

}  // namespace kestron
