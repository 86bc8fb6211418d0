#include "document/mail_writer.h"

#include "document/mail_dates.h"
#include "output/text_writer.h"

namespace kestron {
namespace {

// Whether the line beginning at `lines[start]` is ">*From ".
bool isFromLine(std::string_view lines, size_t start) {
  size_t at = lines.find_first_not_of('>', start);
  return at != std::string_view::npos && lines.substr(at, 5) == "From ";
}

// Whether any line of `lines` needs the mbox quoting: only a line with
// "From " in it can.
bool anyFromLine(std::string_view lines) {
  for (size_t at = lines.find("From "); at != std::string_view::npos;
       at = lines.find("From ", at + 1)) {
    size_t lineStart = lines.rfind('\n', at);
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    if (isFromLine(lines, lineStart)) return true;
  }
  return false;
}

}  // namespace

void MailWriter::begin(std::string_view envelopeSender, const MailDate& date) {
  if (framing_ != MailFraming::Mailbox) return;
  line_.assign("From ");
  line_.append(envelopeSender);
  line_.push_back(' ');
  line_.append(envelopeDateText(date));
  line_.push_back('\n');
  out_.text(line_);
}

void MailWriter::lines(std::string_view lines) {
  if (framing_ == MailFraming::Mailbox && !anyFromLine(lines)) {
    out_.text(lines);
    return;
  }
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (framing_ == MailFraming::MessageFile) {
      out_.textLine(line);
      continue;
    }
    line_.clear();
    if (isFromLine(line, 0)) line_.push_back('>');
    line_.append(line);
    line_.push_back('\n');
    out_.text(line_);
  }
}

void MailWriter::end() {
  if (framing_ == MailFraming::Mailbox) out_.text("\n");
}

}  // namespace kestron
