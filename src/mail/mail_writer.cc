#include "mail/mail_writer.h"

#include "mail/mail_dates.h"
#include "output/text_writer.h"
#include "text/flowed_lines.h"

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

// About how many framed bytes are written at a time.
constexpr size_t kFramedPart = 8192;

}  // namespace

// Mail bytes go to the channel as they are: no column is of use in them.
void MailWriter::begin(std::string_view envelopeSender, const MailDate& date) {
  if (framing_ != MailFraming::Mailbox) return;
  framed_.assign("From ");
  framed_.append(envelopeSender);
  framed_.push_back(' ');
  appendEnvelopeDateText(date, framed_);
  framed_.push_back('\n');
  out_.prompt(framed_);
}

void MailWriter::lines(std::string_view lines, bool mayBeQuoted) {
  if (framing_ == MailFraming::Mailbox && (!mayBeQuoted || !anyFromLine(lines))) {
    out_.prompt(lines);
    return;
  }
  framed_.clear();
  while (!lines.empty()) {
    size_t end = lines.find('\n');
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    if (framing_ == MailFraming::MessageFile) {
      framed_.append(line);
      framed_.append("\r\n");
    } else {
      if (isFromLine(line, 0)) framed_.push_back('>');
      framed_.append(line);
      framed_.push_back('\n');
    }
    // The framed lines go out a part at a time: the buffer stays small
    // however long the body is.
    if (framed_.size() >= kFramedPart) {
      out_.prompt(framed_);
      framed_.clear();
    }
  }
  out_.prompt(framed_);
}

void MailWriter::flowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                             std::string& scratch, std::string& room,
                             std::span<const uint32_t> storedNuls) {
  const size_t end =
      putFlowedLines(body, width, tabWidth, scratch, room, 0,
                     framing_ == MailFraming::MessageFile ? "\r\n" : "\n", storedNuls);
  out_.prompt(std::string_view(room.data(), end));
}

void MailWriter::end() {
  if (framing_ == MailFraming::Mailbox) out_.prompt("\n");
}

}  // namespace kestron
