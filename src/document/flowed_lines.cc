#include "document/flowed_lines.h"

#include <algorithm>
#include <cstring>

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

namespace {

// The lines of a plain body, written in place: `out` is given room for
// the lines up front (and more when a line with many TABs needs it), so
// no piece of a line needs a length check of its own.
void appendPlainFlowedLines(std::string_view body, int32_t width,
                            int32_t tabWidth, std::string& scratch,
                            std::string& out) {
  const auto length = static_cast<int32_t>(body.size());
  size_t at = out.size();
  out.resize(at + body.size() + body.size() / 4 + 64);
  int32_t remaining = length;
  do {
    const int32_t start = length - remaining;
    std::string_view line = fillLine(body, width, tabWidth, remaining, scratch);
    const int32_t end = std::min(length, length - remaining);
    std::string_view used(body.data() + start,
                          static_cast<size_t>(end - start));
    const bool hard = remaining <= 0 || used.ends_with('\n');
    // The stuffing blank, the line, the blanks the break used up, the soft
    // blank and the LF.
    const size_t most = line.size() + used.size() + 3;
    if (out.size() - at < most) out.resize(2 * out.size() + most);
    char* put = out.data() + at;
    if (needsStuffing(line)) *put++ = ' ';
    if (hard && line == "--" && used.starts_with("-- ") && used.size() <= 4) {
      line = "-- ";
    }
    if (!line.empty()) std::memcpy(put, line.data(), line.size());
    put += line.size();
    if (!hard) {
      // Mostly one or two blanks: too few for a call.
      for (size_t blanks = trailingBlanks(used) + 1; blanks > 0; --blanks) {
        *put++ = ' ';
      }
    }
    *put++ = '\n';
    at = static_cast<size_t>(put - out.data());
  } while (remaining > 0);
  out.resize(at);
}

}  // namespace

void appendFlowedLines(std::string_view body, int32_t width,
                       int32_t tabWidth, std::string& scratch,
                       std::string& out) {
  // The filler leaves out NUL markers and turns TABs into blanks: the
  // lines of a plain body are their own UTF-8 text.
  if (isPlainBody(body)) {
    appendPlainFlowedLines(body, width, tabWidth, scratch, out);
    return;
  }
  const auto length = static_cast<int32_t>(body.size());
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
      // A CR of a stored CR LF ends the line with its LF.
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line == "--" && used.starts_with("-- ") && used.size() <= 4) {
        line = "-- ";
      }
    }
    appendBodyText(line, out);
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
