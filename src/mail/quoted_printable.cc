#include "mail/quoted_printable.h"

namespace kestron {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool standsAsItIs(unsigned char c) {
  return (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
}

// Whether the text from `at` on begins with "From " behind any number of
// ">": a line written so would be quoted in an mbox, and readers of the
// decoded text keep the quote.
bool wouldBeQuoted(std::string_view line, size_t at) {
  size_t from = line.find_first_not_of('>', at);
  return from != std::string_view::npos && line.substr(from, 5) == "From ";
}

void appendLine(std::string_view line, std::string& out) {
  size_t column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    bool last = i + 1 == line.size();
    bool plain = standsAsItIs(c) && !(last && (c == ' ' || c == '\t'));
    // No written line begins with ">*From ": its first byte is "=XX".
    if (plain && column == 0 && wouldBeQuoted(line, i)) plain = false;
    size_t width = plain ? 1 : 3;
    // The soft break's "=" needs a column of its own, except on the
    // line's last character.
    size_t room = last ? kQuotedPrintableWidth : kQuotedPrintableWidth - 1;
    if (column + width > room) {
      out.append("=\n");
      column = 0;
      if (plain && wouldBeQuoted(line, i)) {
        plain = false;
        width = 3;
      }
    }
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('=');
      out.push_back(kHexDigits[c >> 4]);
      out.push_back(kHexDigits[c & 15]);
    }
    column += width;
  }
  out.push_back('\n');
}

}  // namespace

void appendQuotedPrintable(std::string_view lines, std::string& out) {
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    appendLine(lines.substr(0, end), out);
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + 1);
  }
}

}  // namespace kestron
