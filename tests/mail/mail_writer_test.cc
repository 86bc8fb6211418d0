// The mail writer's framings: an mbox's "From " lines and quoting, a
// message file's CR LF, and flowed lines made with the framing's line ends.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "mail/mail_dates.h"
#include "mail/mail_writer.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "text/flowed_lines.h"

namespace kestron {
namespace {

// What a mail writer of `framing` leaves in a file for `lines`.
std::string framed(MailFraming framing, std::string_view lines) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    mail.begin("A100@kestron.invalid", MailDate{1996, 3, 5, 14, 7, 0});
    mail.lines(lines);
    mail.end();
  }
  return host.files["OUT"];
}

// The lines of `body` filled at `width` and written by a mail writer of
// `framing` with its line ends, behind an open line already in the
// channel's buffer.
std::string writtenFlowed(MailFraming framing, std::string_view body, int width) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    out.prompt("open ");
    // Room kept from an earlier, longer body.
    std::string scratch, room(3000, '#');
    mail.flowedLines(body, width, 5, scratch, room);
    out.prompt("after");
  }
  return host.files["OUT"];
}

TEST(MailWriter, FlowedLinesMadeWithTheFramingsLineEndsAreTheLinesFramed) {
  struct Case {
    std::string body;
    int width;
  };
  std::string paragraphs;
  for (int k = 0; k < 4000; ++k) {
    paragraphs +=
        std::string(static_cast<size_t>(k % 97), 'p') + (k % 5 == 0 ? "\n" : " ");
  }
  // Control bytes take three bytes each: one line needs more room than the
  // channel's whole buffer, and more than most bodies are given at once.
  const std::string wide(30000, '\x01');
  const Case cases[] = {
      {"", 32},
      {"The quick brown fox jumps over the lazy dog", 32},
      {" indent\n>quote\nFrom here\nFromage\r\nb\rc\n-- \nAnn", 32},
      // Plain bodies, their lines copied as they are: stuffing, the
      // signature mark, TABs and NUL markers, blanks a break used up.
      {" indent\n>quote\nFrom here\nFromage\ntext\n-- \nAnn", 32},
      {std::string("\tx y\na\0b c") + std::string(40, ' ') + "d", 12},
      {"ab" + std::string(30, ' ') + "cd\t\x82x", 32},
      // Lines that fill several buffers.
      {paragraphs, 79},
      // A line longer than the buffer, alone and among others.
      {wide, 32767},
      {"before\n" + wide + "\nafter " + paragraphs, 32767},
  };
  for (const Case& c : cases) {
    std::string scratch, lines;
    appendFlowedLines(c.body, c.width, 5, scratch, lines);
    std::string crlf;
    for (char byte : lines)
      crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    EXPECT_EQ(writtenFlowed(MailFraming::Mailbox, c.body, c.width),
              "open " + lines + "after")
        << c.body.substr(0, 60);
    EXPECT_EQ(writtenFlowed(MailFraming::MessageFile, c.body, c.width),
              "open " + crlf + "after")
        << c.body.substr(0, 60);
  }
}

TEST(MailWriter, MboxLinesAreQuotedAndMessageFilesEndInCrLf) {
  struct Case {
    std::string lines;
    std::string mbox;
  };
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"From x\n", ">From x\n"},
      {">From x\n>>From y\nFromage\n From z\n",
       ">>From x\n>>>From y\nFromage\n From z\n"},
      {"x From y\n", "x From y\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framed(MailFraming::Mailbox, c.lines),
              "From A100@kestron.invalid Tue Mar  5 14:07:00 1996\n" + c.mbox + "\n");
  }
  EXPECT_EQ(framed(MailFraming::MessageFile, "From x\nb\n"), "From x\r\nb\r\n");
  // Many lines, longer together than the part the writer frames at a
  // time, each framed as if it were alone.
  std::string lines, mbox, file;
  for (int k = 0; k < 3000; ++k) {
    std::string line = k % 7 == 0 ? "From " + std::to_string(k)
                                  : std::string(static_cast<size_t>(k % 23), 'y');
    lines += line + "\n";
    mbox += (k % 7 == 0 ? ">" : "") + line + "\n";
    file += line + "\r\n";
  }
  EXPECT_EQ(framed(MailFraming::Mailbox, lines),
            "From A100@kestron.invalid Tue Mar  5 14:07:00 1996\n" + mbox + "\n");
  EXPECT_EQ(framed(MailFraming::MessageFile, lines), file);
}

}  // namespace
}  // namespace kestron
