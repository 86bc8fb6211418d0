// What a run does so that no file is lost and no failure looks like
// success: refusals that protect files, one document per output name, a
// console that can no longer be written, control bytes kept off the
// terminal, absolute paths, names that differ only in case, and the exit
// status. Every run here goes through runInMemory, which also checks that
// the exit status is 1 exactly when an error line was shown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/program.h"
#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

std::string run(MemoryHost& host, std::string_view tail) {
  return consoleAfterBanner(runInMemory(host, tail));
}

std::string document(std::string_view subject) {
  return "Display article   Subject: " + std::string(subject) + "\r\n\r\nBody.\r\n";
}

std::string indexLine(std::string_view input, std::string_view subject) {
  return std::string(input) + ";Display article;;;" + std::string(subject) + ";   1\r\n";
}

// The totals of a wildcard run that converted `n` display articles.
std::string articleTotals(int n) {
  std::string count = std::to_string(n);
  return "Total files processed: " + count + "   Total messages processed: " + count +
         " \r\nDisplay articles: " + count + "   Total messages: " + count + " \r\n";
}

const char kQuotePattern[] = "quote a wildcard pattern, as in '*.DAT'";

// --- Refusals before anything is converted -------------------------------------

TEST(FileSafety, MoreThanTwoFileNamesAreRefusedBeforeAnythingIsConverted) {
  // What the shell makes of an unquoted *.DAT among FORUM.DAT, MAIL.DAT and
  // a text file ZNOTES.DAT, and other lists of names.
  const std::string refusal =
      std::string("**ERROR** More than two file names given; ") + kQuotePattern + "\r\n";
  const char* const tails[] = {
      "FORUM.DAT MAIL.DAT ZNOTES.DAT",
      "FORUM.DAT MAIL.DAT ZNOTES.DAT /LIDX",
      "/D FORUM.DAT /C40 MAIL.DAT /X ZNOTES.DAT /LIDX",
      "A B C D",
  };
  for (const char* tail : tails) {
    MemoryHost host;
    host.addFile("FORUM.DAT", datedArticle("forum"));
    host.addFile("MAIL.DAT", datedArticle("mail"));
    host.addFile("ZNOTES.DAT", "my notes\r\n");
    const std::map<std::string, std::string> before = host.files;
    EXPECT_EQ(run(host, tail), refusal) << tail;
    EXPECT_EQ(host.files, before) << tail;  // no document, no index
  }
  // Two names keep their meaning.
  MemoryHost host;
  host.addFile("MAIL.DAT", datedArticle("mail"));
  EXPECT_EQ(run(host, "MAIL.DAT OUT.TXT"),
            datedArticleIdentification("MAIL.DAT", "OUT.TXT"));
  EXPECT_EQ(host.file("OUT.TXT"), document("mail"));
}

TEST(FileSafety, AStoreFileNamedAsTheSecondNameIsRefusedWithAHintToQuote) {
  MemoryHost host;
  host.addFile("FORUM.DAT", datedArticle("forum"));
  host.addFile("MAIL.DAT", datedArticle("mail"));
  EXPECT_EQ(run(host, "FORUM.DAT MAIL.DAT"),
            datedArticleIdentification("FORUM.DAT", "MAIL.DAT") +
                "**ERROR** Output file MAIL.DAT is a message store file; it is not "
                "replaced; \r\n" +
                kQuotePattern + "\r\n");
  EXPECT_EQ(host.file("MAIL.DAT"), datedArticle("mail"));
  // A derived output name that is a store file keeps the plain refusal.
  host.addFile("PLAIN.DAT", datedArticle("plain"));
  host.addFile("PLAIN.OUT", datedArticle("kept"));
  EXPECT_EQ(run(host, "P*.DAT *.OUT"),
            datedArticleIdentification("PLAIN.DAT", "PLAIN.OUT") +
                "**ERROR** Output file PLAIN.OUT is a message store file; it is not "
                "replaced\r\n"
                "Total files processed: 0   Total messages processed: 0 \r\n");
}

TEST(FileSafety, AStoreFileNamedAsTheIndexIsRefusedAndNothingIsConverted) {
  struct Case {
    const char* tail;
    std::string console;
  };
  const std::string refusal =
      "**ERROR** Index file TREE.DAT is a message store file; it is not used\r\n";
  const Case cases[] = {
      {"MAIL.DAT /X /LTREE.DAT", refusal},
      {"MAIL.DAT /LTREE.DAT", refusal},
      {"MAIL.DAT /Ltree.dat", refusal},  // found ignoring case
      // Names refused for another reason still learn of the index first.
      {"MAIL.DAT MAIL.DAT /LTREE.DAT", refusal},
      {"MAIL.DAT ./MAIL.DAT /X /LTREE.DAT", refusal},
      {"*.DAT /LTREE.DAT",
       refusal + "Total files processed: 0   Total messages processed: 0 \r\n"},
      {"M*.DAT /X /LTREE.DAT",
       refusal + "Total files processed: 0   Total messages processed: 0 \r\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("MAIL.DAT", datedArticle("mail"));
    // A store file whose date holds a byte 26 near its end.
    host.addFile("TREE.DAT", datedArticle("tree"));
    const std::map<std::string, std::string> before = host.files;
    EXPECT_EQ(run(host, c.tail), c.console) << c.tail;
    EXPECT_EQ(host.files, before) << c.tail;
  }
}

// --- One document per output name ---------------------------------------------

TEST(FileSafety, ALaterInputOfTheSameOutputNameIsRefusedAndTheFirstDocumentStays) {
  MemoryHost host;
  host.addFile("MAIL.DAT", datedArticle("first"));
  host.addFile("MAIL.OLD.DAT", datedArticle("second"));
  host.addFile("OTHER.DAT", datedArticle("other"));
  EXPECT_EQ(run(host, "*.DAT /LIDX"),
            datedArticleIdentification("MAIL.DAT", "MAIL.TXT") +
                "**ERROR** MAIL.OLD.DAT not converted: MAIL.TXT already written "
                "from MAIL.DAT\r\n" +
                datedArticleIdentification("OTHER.DAT", "OTHER.TXT") + articleTotals(2));
  EXPECT_EQ(host.file("MAIL.TXT"), document("first"));
  EXPECT_EQ(host.file("IDX"),
            indexLine("MAIL.DAT", "first") + indexLine("OTHER.DAT", "other"));
  // The output name given for the first file counts as written too.
  host.files.erase("IDX");
  EXPECT_EQ(run(host, "O*.DAT MAIL.TXT"),
            datedArticleIdentification("OTHER.DAT", "MAIL.TXT") + articleTotals(1));
  EXPECT_EQ(run(host, "*.DAT OTHER.TXT"),
            datedArticleIdentification("MAIL.DAT", "OTHER.TXT") +
                datedArticleIdentification("MAIL.OLD.DAT", "MAIL.TXT") +
                "**ERROR** OTHER.DAT not converted: OTHER.TXT already written "
                "from MAIL.DAT\r\n" +
                articleTotals(2));
  EXPECT_EQ(host.file("OTHER.TXT"), document("first"));
  // Another spelling of a name written is that name: the file it leads to
  // decides.
  for (const char* given : {"./OTHER.TXT", ".\\OTHER.TXT", "SUB/../OTHER.TXT"}) {
    MemoryHost spelled;
    spelled.addFile("MAIL.DAT", datedArticle("first"));
    spelled.addFile("OTHER.DAT", datedArticle("other"));
    EXPECT_EQ(run(spelled, std::string("*.DAT ") + given),
              datedArticleIdentification("MAIL.DAT", given) +
                  "**ERROR** OTHER.DAT not converted: OTHER.TXT already written "
                  "from MAIL.DAT\r\n" +
                  articleTotals(1))
        << given;
    EXPECT_EQ(spelled.file("OTHER.TXT"), document("first")) << given;
  }
  // Under /X no document is written, so every file is indexed.
  host.files.erase("IDX");
  EXPECT_EQ(run(host, "*.DAT /X /LIDX"), articleTotals(3));
  EXPECT_EQ(host.file("IDX"), indexLine("MAIL.DAT", "first") +
                                  indexLine("MAIL.OLD.DAT", "second") +
                                  indexLine("OTHER.DAT", "other"));
}

// --- A console that can no longer be written ----------------------------------

TEST(FileSafety, AClosedConsoleNeitherStopsNorDamagesTheRun) {
  MemoryHost sound;
  MemoryHost closed;
  for (MemoryHost* host : {&sound, &closed}) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) {
      host->addFile(name, datedArticle(name));
    }
  }
  closed.consoleLimit = 10;  // as "| head -c 10"
  std::string console = runInMemory(sound, "*.DAT /LIX.LST");
  EXPECT_EQ(runProgram(closed, "*.DAT /LIX.LST"), 0);
  EXPECT_EQ(closed.consoleOutput, console.substr(0, 10));
  EXPECT_EQ(closed.files, sound.files);
  EXPECT_EQ(closed.file("IX.LST"), indexLine("A.DAT", "A.DAT") +
                                       indexLine("B.DAT", "B.DAT") +
                                       indexLine("C.DAT", "C.DAT"));
}

// --- Control bytes -------------------------------------------------------------

TEST(FileSafety, ControlBytesReachTheConsoleAsQuestionMarksAndFilesUnchanged) {
  const std::string subject = "Red\x1b[31m alert\a\x7f\tend\x01";
  MemoryHost host;
  host.addFile("ESC.DAT", datedArticle(subject));
  EXPECT_EQ(run(host, "ESC.DAT /LIDX"),
            "Display article;  input file = ESC.DAT   output file = ESC.TXT\r\n"
            "Last updated: 01/02/97\r\n");
  EXPECT_EQ(host.file("ESC.TXT"), document(subject));
  EXPECT_EQ(host.file("IDX"), indexLine("ESC.DAT", subject));
  // A thread's subject is shown on the console.
  Thread thread;
  thread.header.forumName = "F\x1b]0;title\x07";
  thread.header.subject = "S\x1b[2J";
  ThreadMessage m;
  m.number = 1;
  thread.messages.push_back(m);
  host.addFile("T.DAT", buildThread(thread));
  std::string console = run(host, "T.DAT");
  EXPECT_NE(console.find("F?]0;title? Forum   Section:    Subject: S?[2J\r\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(console.find('\x1b'), std::string::npos);
  EXPECT_NE(host.file("T.TXT").find("\x1b[2J"), std::string::npos);
}

// --- Absolute paths ----------------------------------------------------------

TEST(FileSafety, AnAbsolutePathWhoseDirectoryExistsIsAFileName) {
  struct Case {
    const char* tail;
    std::string console;
  };
  const Case cases[] = {
      {"/home/x/mail.dat",
       datedArticleIdentification("/HOME/X/MAIL.DAT", "/HOME/X/MAIL.TXT")},
      {"/HOME/X/MAIL.DAT /TMP/OUT.TXT",
       datedArticleIdentification("/HOME/X/MAIL.DAT", "/TMP/OUT.TXT")},
      {"/home/x/*.dat",
       datedArticleIdentification("MAIL.DAT", "MAIL.TXT") + articleTotals(1)},
      // No such directory: an unknown option, ignored.
      {"/NODIR/MAIL.DAT", "**ERROR** Input file not found\r\n"},
      // Options stay options, also with a "/" inside: the index of /L.
      {"/home/x/mail.dat /L/HOME/X/IDX",
       datedArticleIdentification("/HOME/X/MAIL.DAT", "/HOME/X/MAIL.TXT")},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("/home/x/mail.dat", datedArticle("abs"));
    host.addFile("/tmp/keep", "");
    EXPECT_EQ(run(host, c.tail), c.console) << c.tail;
  }
  MemoryHost host;
  host.addFile("/home/x/mail.dat", datedArticle("abs"));
  run(host, "/home/x/mail.dat /L/HOME/X/IDX");
  EXPECT_EQ(host.file("/home/x/IDX"), indexLine("/HOME/X/MAIL.DAT", "abs"));
  EXPECT_EQ(host.file("/home/x/MAIL.TXT"), document("abs"));
}

// --- Names that differ only in case -------------------------------------------

TEST(FileSafety, NamesDifferingOnlyInCaseSayWhichOneWasConverted) {
  MemoryHost host;
  host.addFile("mail.dat", datedArticle("lower"));
  host.addFile("MAIL.DAT", datedArticle("upper"));
  host.addFile("Mail.dat", datedArticle("mixed"));
  host.addFile("note.dat", datedArticle("note"));
  host.addFile("NOTE.dat", datedArticle("NOTE"));
  EXPECT_EQ(run(host, "*.DAT"),
            // The name spelled as typed is opened; else the lowest.
            "**ERROR** MAIL.DAT converted, Mail.dat, mail.dat left: same name but "
            "for case\r\n" +
                datedArticleIdentification("MAIL.DAT", "MAIL.TXT") +
                "**ERROR** NOTE.dat converted, note.dat left: same name but for "
                "case\r\n" +
                datedArticleIdentification("NOTE.DAT", "NOTE.TXT") + articleTotals(2));
  EXPECT_EQ(host.file("MAIL.TXT"), document("upper"));
  EXPECT_EQ(host.file("NOTE.TXT"), document("NOTE"));
}

// --- Exit status ---------------------------------------------------------------

TEST(ExitStatus, ZeroWhenEveryFileWasConvertedOrDeclinedElseOne) {
  struct Case {
    const char* tail;
    const char* answers;
    int status;
  };
  const Case cases[] = {
      {"", "", 0},  // the help screen
      {"/?", "", 0},
      {"A.DAT", "", 0},
      {"?.DAT /LIDX", "", 0},
      {"A.DAT /A", "n\n", 0},      // declined: no failure
      {"A.DAT /A", "", 0},         // no answer counts as no
      {"A.DAT /C20 /B99", "", 0},  // range messages are no errors
      {"MISSING.DAT", "", 1},
      {"NONE*.DAT", "", 1},
      {"/D", "", 1},                 // no input name
      {"A.DAT /L", "", 1},           // no index name
      {"A.DAT /LNODIR/IDX", "", 1},  // index not opened
      {"A B C D E F G H I J K L M N O P", "", 1},
      {"A.DAT B.DAT C.DAT", "", 1},
      {"*.DAT", "", 1},            // one of the files refused
      {"*.DAT NOTES.DAT", "", 0},  // the run's own output is no input
      {"A.DAT A.DAT", "", 1},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", datedArticle("a"));
    host.addFile("B.DAT", datedArticle("b"));
    host.addFile("NOTES.DAT", "not a store file");
    host.unwritable.insert("NODIR/IDX");
    host.standardInput = c.answers;
    EXPECT_EQ(runProgram(host, c.tail), c.status) << c.tail;
  }
}

}  // namespace
}  // namespace kestron::testing
