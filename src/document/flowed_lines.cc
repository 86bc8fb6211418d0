#include "document/flowed_lines.h"

#include <algorithm>

#include "document/mail_text.h"
#include "text/line_filler.h"

namespace kestron {
namespace {

bool needsStuffing(std::string_view line) {
  return !line.empty() &&
         (line.front() == ' ' || line.front() == '>' || line.starts_with("From "));
}

// The blanks (a TAB counting as one) at the end of the body bytes a
// broken line used up: the filler leaves them out of the line.
size_t trailingBlanks(std::string_view used) {
  size_t count = 0;
  while (count < used.size()) {
    char c = used[used.size() - 1 - count];
    if (c != ' ' && c != '\t') break;
    ++count;
  }
  return count;
}

}  // namespace

void appendFlowedLines(std::string_view body, int32_t width,
                       int32_t tabWidth, std::string& scratch,
                       std::string& out) {
  const auto length = static_cast<int32_t>(body.size());
  // The filler leaves out NUL markers and turns TABs into blanks: the
  // lines of a plain body are their own UTF-8 text.
  const bool plain = isPlainBody(body);
  out.reserve(out.size() + body.size() + body.size() / 8 + 16);
  int32_t remaining = length;
  do {
    const int32_t start = length - remaining;
    std::string_view line = fillLine(body, width, tabWidth, remaining, scratch);
    // The line used the body bytes from start to end; placing the body's
    // last word can count one byte beyond the body.
    const int32_t end = std::min(length, length - remaining);
    std::string_view used(body.data() + start,
                          static_cast<size_t>(end - start));
    const bool hard = remaining <= 0 || used.ends_with('\n');
    if (needsStuffing(line)) out.push_back(' ');
    if (hard) {
      // A line of the body's own bytes and its LF go in one piece.
      if (plain && used.size() == line.size() + 1 && used.back() == '\n' &&
          line.data() == used.data()) {
        out.append(used);
        continue;
      }
      // A CR of a stored CR LF ends the line with its LF.
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line == "--" && used.starts_with("-- ") && used.size() <= 4) {
        line = "-- ";
      }
    }
    if (plain) {
      out.append(line);
    } else {
      appendBodyText(line, out);
    }
    if (!hard) {
      out.append(trailingBlanks(used), ' ');
      out.push_back(' ');
    }
    out.push_back('\n');
  } while (remaining > 0);
}

void appendStoredLines(std::string_view body, std::string& out) {
  std::string clean;
  while (!body.empty()) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.find('\0') != std::string_view::npos) {
      clean.assign(line);
      std::erase(clean, '\0');
      line = clean;
    }
    appendBodyText(line, out);
    out.push_back('\n');
  }
}

}  // namespace kestron
