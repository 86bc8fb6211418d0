#include "run_in_memory.h"

#include <gtest/gtest.h>

#include "driver/program.h"

namespace kestron::testing {

std::string runInMemory(MemoryHost& host, std::string_view commandTail) {
  // Without this, a second run on the same host would return the first run's output too, and an
  // old error line would upset the status check.
  host.consoleOutput.clear();
  int status = runProgram(host, commandTail);
  // A run fails exactly when it says so: every failure has its error line.
  bool errorShown = host.consoleOutput.find("**ERROR**") != std::string::npos;
  EXPECT_EQ(status, errorShown ? 1 : 0) << commandTail;
  return host.consoleOutput;
}

StreamedRun runStreamed(MemoryHost& host, std::string_view commandTail) {
  host.consoleOutput.clear();
  host.errorOutput.clear();
  int status = runProgram(host, commandTail);
  return {status, host.consoleOutput, host.errorOutput};
}

std::string consoleAfterBanner(const std::string& console) {
  EXPECT_EQ(console.substr(0, kBanner.size()), kBanner);
  // substr throws when its start lies past the end, so a console shorter than the banner gives an
  // empty string instead.
  return console.size() >= kBanner.size() ? console.substr(kBanner.size())
                                          : std::string();
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

const char kHelpScreen[] =
    "\r\n"
    "KESTRON Version 3.6\r\n"
    "\r\n"
    "Syntax: KESTRON input_file [output_file] [/A] [/Bnnn] [/Cnnn] [/D] [/T{O}] [/X]\r\n"
    "                [/Jn] [/Lindex_file] [/M{mbox_file}] [/Q] [/R] [/U] [/?]\r\n"
    "        KESTRON --help\r\n"
    "        KESTRON --version\r\n"
    "\r\n"
    "  input_file       is the only required parameter.\r\n"
    "  output_file      will be set to <input_file>.TXT if omitted.\r\n"
    "  -                as output_file: write to standard output, messages to stderr\r\n"
    "  /Lindex_file     create, or add to, an index of all output files\r\n"
    "  /Mmbox_file      add every message as Internet mail to one mailbox file\r\n"
    "  /A      Ask if message or thread should be processed\r\n"
    "          (Y yes, N no, A all from here on, Q quit: no further file)\r\n"
    "  /Bnnn   number of columns between taBs (2 to /Cnnn); default is 5\r\n"
    "  /Cnnn   output message text in nnn Columns (0 or 32-132); default is 65\r\n"
    "          /C0 produces generic word processor format\r\n"
    "  /D      show the Date and time of each message in the message header\r\n"
    "  /Jn     convert n files at a time (Jobs, 1-64); default is one per processor\r\n"
    "  /M      write Internet Mail (.EML; .MBX mailbox for a thread), not text\r\n"
    "  /Q      Quiet: show only the error lines (and the /A question)\r\n"
    "  /R      Recover damaged files: skip the damage, read on at the next message\r\n"
    "  /T      show the message Tree at the beginning of the file\r\n"
    "  /TO     show the messages in Tree Order instead of numerical order\r\n"
    "  /U      write the output in UTF-8 (Unicode) instead of code page 437\r\n"
    "  /X      generate indeX file (/L) only\r\n"
    "  /?      display this help screen, then exit the program\r\n"
    "\r\n"
    "The parameters may be in any order, but the first filename is assumed\r\n"
    "to be the input file.  See KESTRON.DOC for more information.\r\n";

std::string datedArticle(std::string_view subject, std::string_view text) {
  DisplayArticle article;
  article.header.subject = std::string(subject);
  // Day 2, month 1: datedArticleIdentification spells this date month first as 01/02/97, so the
  // two must change together.
  article.header.updated = stamp(0, 0, 0, 2, 1, 1997);
  article.text = std::string(text);
  return buildDisplayArticle(article);
}

std::string datedArticleIdentification(std::string_view input, std::string_view output) {
  return "Display article;  input file = " + std::string(input) +
         "   output file = " + std::string(output) + "\r\nLast updated: 01/02/97\r\n";
}

}  // namespace kestron::testing
