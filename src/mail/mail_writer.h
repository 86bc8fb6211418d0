// Writes mail messages into an open output channel in one of two
// framings: a message file (.EML: one message, CR LF line ends), or an
// mbox in its "mboxrd" form (LF line ends; each message begins with a
// "From " line and ends with an empty line, and a line that begins with
// "From " after any number of ">" gets one ">" more, which a reader of the
// mbox takes off again).
#ifndef KESTRON_MAIL_MAIL_WRITER_H_
#define KESTRON_MAIL_MAIL_WRITER_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestron {

class TextWriter;
struct MailDate;

enum class MailFraming { MessageFile, Mailbox };

class MailWriter {
 public:
  MailWriter(TextWriter& out, MailFraming framing) : out_(out), framing_(framing) {}

  MailFraming framing() const { return framing_; }
  // Begins a message: in an mbox, its "From " line.
  void begin(std::string_view envelopeSender, const MailDate& date);
  // Writes `lines` (each ended by LF) with the framing's line ends. Lines
  // that cannot begin with "From " or ">" (header fields, space-stuffed
  // flowed text) need no look for the mbox quoting.
  void lines(std::string_view lines, bool mayBeQuoted = true);
  // Writes the lines of `body` filled at `width` as flowed text, made in
  // `room` with the framing's line ends: being space-stuffed, none needs
  // the mbox quoting. `storedNuls`: where the body holds bytes 0 of its
  // own (flowed_lines.h).
  void flowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                   std::string& scratch, std::string& room,
                   std::span<const uint32_t> storedNuls = {});
  // Ends a message: in an mbox, the empty line that parts it from the next.
  void end();

 private:
  TextWriter& out_;
  MailFraming framing_;
  // The lines as they go to the file, when they differ from those given.
  std::string framed_;
};

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_WRITER_H_
