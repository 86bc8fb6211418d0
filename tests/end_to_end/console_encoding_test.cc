// The console on a terminal that shows UTF-8, as the host reports it: its
// store texts are translated from code page 437 while the file names, the
// arguments and the system's words go out as the system gave them; the
// documents and the index keep their bytes, and a console that is a file
// or a pipe keeps the bytes it always had. (The hosts' own reports, on a
// real terminal, are checked by the terminal tests of the process suite.)
#include <gtest/gtest.h>

#include <string>

#include "run_in_memory.h"
#include "accented_thread.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// "é" in UTF-8, as a Linux or Windows file name holds it.
const std::string kCafeName = "CAF\xC3\xA9.DAT";
const std::string kCafeDocument = "CAF\xC3\xA9.TXT";

void addInputs(MemoryHost& host) {
  host.addFile(kCafeName, accentedThread());
  host.addFile("NOTES.DAT", "not a store file");
}

// The console of `tail` with the console (standard output) reported as a
// terminal that shows UTF-8 or not, and the host it ran on.
struct Seen {
  std::string console;
  std::string document;
  std::string index;
};
Seen run(bool utf8Terminal, const std::string& tail) {
  MemoryHost host;
  addInputs(host);
  host.outputTraits = {utf8Terminal, utf8Terminal};
  std::string console = runInMemory(host, tail);
  return {console, host.file(kCafeDocument), host.file("INDEX.TXT")};
}

TEST(ConsoleEncoding, AUtf8TerminalGetsTheStoreTextsInUtf8AndTheNamesAsTheyAre) {
  const std::string identification = "Forum thread;  input file = " + kCafeName +
                                     "   output file = " + kCafeDocument + "\r\n";
  const std::string notStoreFile =
      "**ERROR** Not a valid file type -- cannot process NOTES.DAT\r\n";
  const std::string utf8Lines = identification + kAccentedForumLineInUtf8 +
                                "\r\n"
                                "Last updated: 01/01/96\r\n"
                                "Total messages: 1 \r\n" +
                                notStoreFile;
  const std::string plainLines = identification + kFrancais +
                                 " Forum   Section: " + kGeneral +
                                 "   Subject: " + kCreme +
                                 "\r\n"
                                 "Last updated: 01/01/96\r\n"
                                 "Total messages: 1 \r\n" +
                                 notStoreFile;
  const std::string totals =
      "Total files processed: 1   Total messages processed: 1 \r\n"
      "Forum threads: 1   Total messages: 1 \r\n";
  struct Case {
    bool utf8Terminal;
    const char* options;
    std::string console;
  };
  const Case cases[] = {
      {false, "", plainLines + totals},
      {true, "", utf8Lines + totals},
      {false, " /U", utf8Lines + totals},
      {true, " /U", utf8Lines + totals},
  };
  Seen plain = run(false, "*.DAT /LINDEX.TXT");
  Seen underU = run(false, "*.DAT /LINDEX.TXT /U");
  ASSERT_NE(plain.document, underU.document);
  for (const Case& c : cases) {
    std::string tail = std::string("*.DAT /LINDEX.TXT") + c.options;
    Seen seen = run(c.utf8Terminal, tail);
    EXPECT_EQ(consoleAfterBanner(seen.console), c.console)
        << tail << " " << c.utf8Terminal;
    // The terminal changes the console alone.
    const Seen& same = std::string(c.options).empty() ? plain : underU;
    EXPECT_EQ(seen.document, same.document) << tail << " " << c.utf8Terminal;
    EXPECT_EQ(seen.index, same.index) << tail << " " << c.utf8Terminal;
  }
}

TEST(ConsoleEncoding, ItIsTheConsolesStreamThatCounts) {
  // With "-" the console is standard error: only what that stream is
  // matters, and the document on standard output keeps its bytes.
  const std::string line = kFrancais + " Forum   Section: " + kGeneral;
  struct Case {
    bool outputUtf8;
    bool errorUtf8;
    bool translated;
  };
  for (const Case& c : {Case{false, true, true}, Case{true, false, false}}) {
    MemoryHost host;
    addInputs(host);
    host.outputTraits = {c.outputUtf8, c.outputUtf8};
    host.errorTraits = {c.errorUtf8, c.errorUtf8};
    StreamedRun seen = runStreamed(host, kCafeName + " -");
    EXPECT_EQ(seen.status, 0);
    EXPECT_NE(seen.standardOutput.find(line), std::string::npos);
    EXPECT_EQ(seen.standardError.find(line) != std::string::npos, !c.translated);
    EXPECT_EQ(
        seen.standardError.find("Français Forum   Section: Général") != std::string::npos,
        c.translated);
    EXPECT_NE(seen.standardError.find("input file = " + kCafeName), std::string::npos);
  }
}

TEST(ConsoleEncoding, FilesConvertedAtOnceShowTheSameLinesAsOneAtATime) {
  auto console = [](const char* jobs) {
    MemoryHost host;
    host.processors = 4;
    host.outputTraits = {true, true};
    for (char c = 'A'; c <= 'H'; ++c) {
      host.addFile(std::string(1, c) + "\xC3\xA9.DAT", accentedThread());
    }
    return runInMemory(host, std::string("*.DAT ") + jobs);
  };
  std::string oneAtATime = console("/J1");
  EXPECT_EQ(console("/J4"), oneAtATime);
  EXPECT_EQ(oneAtATime.find(kFrancais), std::string::npos);
  EXPECT_NE(oneAtATime.find("Hé.DAT   output file = Hé.TXT\r\nFrançais"),
            std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
