#include "document/mail_headers.h"

#include "document/encoded_words.h"
#include "document/mail_text.h"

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

void appendHeaderField(std::string_view name,
                       const std::vector<std::string>& tokens,
                       std::string& out) {
  size_t lineStart = out.size();
  out.append(name);
  out.push_back(':');
  bool lineHasToken = false;
  for (const std::string& token : tokens) {
    size_t lineLength = out.size() - lineStart;
    if (lineHasToken && lineLength + 1 + token.size() > kHeaderLineWidth) {
      out.push_back('\n');
      lineStart = out.size();
    }
    out.push_back(' ');
    out.append(token);
    lineHasToken = true;
  }
  out.push_back('\n');
}

void appendTextTokens(std::string_view storeText,
                      std::vector<std::string>& tokens) {
  if (standsAsItIs(storeText)) {
    while (!storeText.empty()) {
      size_t space = storeText.find(' ');
      tokens.emplace_back(storeText.substr(0, space));
      if (space == std::string_view::npos) break;
      storeText.remove_prefix(space + 1);
    }
    return;
  }
  std::string text;
  appendMailText(storeText, text);
  appendEncodedWords(text, tokens);
}

void appendTextField(std::string_view name, std::string_view storeText,
                     std::string& out) {
  std::vector<std::string> tokens;
  appendTextTokens(storeText, tokens);
  appendHeaderField(name, tokens, out);
}

}  // namespace kestron
