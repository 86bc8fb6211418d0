// Whole-program checks of the rules the other end-to-end tests leave open:
// the help screen and the argument limit, the question's answer lines,
// wildcard runs with explicit output names, the console's 80-column rule,
// totals, the order of the name checks, recipient columns, index-only runs,
// the "Last updated" date and the index file's end-of-file mark. Every
// expected byte is written out here by hand.
#include <gtest/gtest.h>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// Files written by a run stay in the host, so a second call on the same host sees the documents
// and index of the first.
std::string run(MemoryHost& host, std::string_view tail) {
  return consoleAfterBanner(runInMemory(host, tail));
}

std::string blanks(size_t count) { return std::string(count, ' '); }

// A display article last updated on 2 January 1997 with the text "Body.".
std::string article(std::string_view subject) { return datedArticle(subject); }

std::string articleDocument(std::string_view subject) {
  return "Display article   Subject: " + std::string(subject) + "\r\n\r\nBody.\r\n";
}

std::string articleIdentification(std::string_view input, std::string_view output) {
  return datedArticleIdentification(input, output);
}

std::string articleIndexLine(std::string_view input, std::string_view subject) {
  return std::string(input) + ";Display article;;;" + std::string(subject) + ";   1\r\n";
}

const char kWidthMessage[] = " is out of valid range; must be 0 or 32-132; set to 65\r\n";
const char kTooMany[] = "**ERROR** Too many parameters; at most 15 can be given\r\n";

// ---------------------------------------------------------------------------
// Help screen and arguments

TEST(HelpAndArguments, TheHelpScreenEndsTheRunBeforeAnythingIsOpened) {
  struct Case {
    std::string_view tail;
    std::string console;  // after the banner
  };
  const Case cases[] = {
      {"", kHelpScreen},
      {"     ", kHelpScreen},
      {"A.DAT /LIDX /?", kHelpScreen},
      // Nothing after "/?" is read: no range message, no conversion.
      {"/? A.DAT /C20 /LIDX", kHelpScreen},
      // Before it, /C is checked at once; the /B check never runs.
      {"/C20 /B99 A.DAT /LIDX /?", std::string("/C20") + kWidthMessage + kHelpScreen},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    EXPECT_EQ(runInMemory(host, c.tail), std::string(kBanner) + c.console) << c.tail;
    EXPECT_FALSE(host.hasFile("A.TXT")) << c.tail;
    EXPECT_FALSE(host.hasFile("IDX")) << c.tail;
  }
}

TEST(HelpAndArguments, AHelpOptionWithMoreLettersIsIgnored) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  EXPECT_EQ(run(host, "A.DAT /?X"), articleIdentification("A.DAT", "A.TXT"));
  EXPECT_EQ(host.file("A.TXT"), articleDocument("a"));
  // An ignored option still counts as an argument, so this is not the empty command line that
  // brings up the help screen. The run goes on without an input name and fails there.
  EXPECT_EQ(run(host, "/?X"), "**ERROR** Input file not found\r\n");
}

TEST(HelpAndArguments, SixteenArgumentsAreRefusedWhenTheSixteenthIsReached) {
  std::string thirteenDates;
  for (int i = 0; i < 13; ++i) thirteenDates += " /D";
  std::string spreadDates;
  for (int i = 0; i < 14; ++i) spreadDates += "   /D";
  struct Case {
    std::string tail;
    std::string console;
    bool converted;
  };
  const Case cases[] = {
      // Fifteen arguments, the last one "/?": the help screen.
      {"A.DAT" + thirteenDates + " /?", kHelpScreen, false},
      // Sixteen: the first fifteen are read, then the refusal.
      {"/C20 A.DAT" + thirteenDates + " /X",
       std::string("/C20") + kWidthMessage + kTooMany, false},
      {"/LIDX A.DAT" + thirteenDates + " /?", kTooMany, false},
      {"/LIDX A.DAT" + thirteenDates + " /D /D /D", kTooMany, false},
      // Fifteen, the file name last; many blanks make no arguments.
      {"/D" + thirteenDates + " A.DAT", articleIdentification("A.DAT", "A.TXT"), true},
      {"  A.DAT  " + spreadDates + "   ", articleIdentification("A.DAT", "A.TXT"), true},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    EXPECT_EQ(run(host, c.tail), c.console) << c.tail;
    EXPECT_EQ(host.hasFile("A.TXT"), c.converted) << c.tail;
    EXPECT_FALSE(host.hasFile("IDX")) << c.tail;
    if (c.converted) {
      EXPECT_EQ(host.file("A.TXT"),
                "Display article   Subject: a\r\n"
                "   01/02/97   00:00:00\r\n"
                "\r\n"
                "Body.\r\n")
          << c.tail;
    }
  }
}

TEST(HelpAndArguments, TheWholeTailIsUpperCasedAndTheSecondNameIsTheOutput) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  EXPECT_EQ(run(host, "a.dat /lidx c.txt"), articleIdentification("A.DAT", "C.TXT"));
  EXPECT_EQ(host.file("C.TXT"), articleDocument("a"));
  EXPECT_EQ(host.file("IDX"), articleIndexLine("A.DAT", "a"));
}

TEST(HelpAndArguments, ABlankAfterCMakesTheNumberAName) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  // /C alone is valid and means width 0. The 70 then serves as an explicit output name and is used
  // as it stands, with no extension added.
  EXPECT_EQ(run(host, "A.DAT /C 70"), articleIdentification("A.DAT", "70"));
  EXPECT_EQ(host.file("70"), articleDocument("a"));
}

TEST(HelpAndArguments, RangeMessagesComeFirstAndTheRunGoesOn) {
  const std::string tabMessage = "/B is out of valid range; must be between 2 and";
  struct Case {
    std::string tail;
    std::string before;
  };
  const Case cases[] = {
      {"A.DAT /c20 /B99",
       std::string("/C20") + kWidthMessage + tabMessage + " 65 -- set to 5\r\n"},
      {"/C40 /B40 A.DAT", tabMessage + " 40 -- set to 5\r\n"},
      {"/C132 /B132 A.DAT", tabMessage + " 132 -- set to 5\r\n"},
      {"/C0 /B0 A.DAT", ""},
      // The typed argument and the message are two items: 26 + 54 columns
      // fit on one line, 27 + 54 do not.
      {"A.DAT /C20" + std::string(22, 'x'),
       "/C20" + std::string(22, 'X') + kWidthMessage},
      {"A.DAT /C20" + std::string(23, 'x'),
       "/C20" + std::string(23, 'X') + "\r\n" + kWidthMessage},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    EXPECT_EQ(run(host, c.tail), c.before + articleIdentification("A.DAT", "A.TXT"))
        << c.tail;
    EXPECT_EQ(host.file("A.TXT"), articleDocument("a")) << c.tail;
  }
}

// ---------------------------------------------------------------------------
// The question

TEST(ProceedQuestion, AnswerLines) {
  const std::string prompt = "Proceed? [Ynaq]: ";
  const std::string asked = prompt + "\r\n";
  const std::string redo = prompt + "\r\n\r\nRedo from start\r\n";
  struct Case {
    std::string_view input;
    bool converted;
    std::string console;  // after the identification lines
  };
  const Case cases[] = {
      {"\r\n", true, asked},                 // CR before LF is dropped
      {"\ry\ny\n", true, asked + asked},     // a CR elsewhere is kept
      {"y\r\r\nn\n", false, asked + asked},  // "y" and a CR: asked again
      {"y\r", false, asked + asked},         // no LF: the CR stays
      {"y\t\n", false, asked + asked},       // tabs are not blanks
      {" \t y  \n", true, asked},            // leading tabs skipped
      {"\tY\n", true, asked},
      {"\" y\"\ny\n", true, asked + asked},    // quoted blanks stay
      {"\"\"\n", true, asked},                 // quoted empty answer
      {"\"y\"   \n", true, asked},             // blanks after the quote
      {"\"y\"\t\ny\n", true, redo + asked},    // a tab after the quote
      {"\"y,n\"\nn\n", false, asked + asked},  // a quoted comma
      {"\"y  \nn\n", false, asked + asked},    // open quote keeps blanks
      {"y,\ny\n", true, redo + asked},         // a comma, nothing after
      {",y\nn\n", false, redo + asked},
      {"yes\nno\nN\n", false, asked + asked + asked},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    host.standardInput = std::string(c.input);
    EXPECT_EQ(run(host, "A.DAT /A /LIDX"),
              articleIdentification("A.DAT", "A.TXT") + c.console)
        << c.input;
    EXPECT_EQ(host.hasFile("A.TXT"), c.converted) << c.input;
    EXPECT_EQ(host.file("IDX"), c.converted ? articleIndexLine("A.DAT", "a") : "")
        << c.input;
  }
}

TEST(ProceedQuestion, EachFileReadsTheNextLines) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  host.standardInput = "y,n\nn\ny\n";
  const std::string prompt = "Proceed? [Ynaq]: ";
  EXPECT_EQ(run(host, "*.DAT /A"),
            articleIdentification("A.DAT", "A.TXT") + prompt +
                "\r\n\r\nRedo from start\r\n" + prompt + "\r\n" +
                articleIdentification("B.DAT", "B.TXT") + prompt + "\r\n" +
                "Total files processed: 1   Total messages processed: 1 \r\n"
                "Display articles: 1   Total messages: 1 \r\n");
  EXPECT_FALSE(host.hasFile("A.TXT"));
  EXPECT_EQ(host.file("B.TXT"), articleDocument("b"));
}

// ---------------------------------------------------------------------------
// Wildcard runs and output names

const char kTotalsOfOne[] =
    "Total files processed: 1   Total messages processed: 1 \r\n"
    "Display articles: 1   Total messages: 1 \r\n";
const char kTotalsOfTwo[] =
    "Total files processed: 2   Total messages processed: 2 \r\n"
    "Display articles: 2   Total messages: 2 \r\n";
const char kZeroTotals[] = "Total files processed: 0   Total messages processed: 0 \r\n";

TEST(WildcardRun, TheExplicitOutputNameServesTheFirstFileOnlyEvenWhenItFails) {
  MemoryHost host;
  host.addFile("A.DAT", "VIS but not a store file of any valid type");
  host.addFile("B.DAT", article("b"));
  EXPECT_EQ(run(host, "*.DAT ONE.TXT"),
            "**ERROR** Not a valid file type -- cannot process A.DAT\r\n" +
                articleIdentification("B.DAT", "B.TXT") + kTotalsOfOne);
  // A.DAT is the first match and uses up the explicit name even though it is rejected. B.DAT must
  // then fall back to its derived name, and ONE.TXT is never created.
  EXPECT_FALSE(host.hasFile("ONE.TXT"));
  EXPECT_EQ(host.file("B.TXT"), articleDocument("b"));
}

TEST(WildcardRun, AnExplicitOutputNamedLikeTheIndexRefusesTheFirstFileOnly) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  EXPECT_EQ(run(host, "*.DAT IDX /LIDX"), "**ERROR** Attempt to process Index File\r\n" +
                                              articleIdentification("B.DAT", "B.TXT") +
                                              kTotalsOfOne);
  EXPECT_EQ(host.file("IDX"), articleIndexLine("B.DAT", "b"));
  EXPECT_FALSE(host.hasFile("A.TXT"));
}

TEST(WildcardRun, OutputPatternsApplyToEveryFile) {
  struct Case {
    std::string_view tail;
    std::string_view outputA;
    std::string_view outputB;
  };
  // The star in the output name stands for the input name without its extension: PRE* gives PREA,
  // and a lone star gives A. Unlike a fixed name, a pattern is not used up by the first file.
  const Case cases[] = {
      {"*.DAT *.ASC", "A.ASC", "B.ASC"},
      {"*.DAT OUT\\*.LST", "OUT\\A.LST", "OUT\\B.LST"},
      {"*.DAT PRE*", "PREA", "PREB"},
      {"?.DAT *", "A", "B"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    host.addFile("B.DAT", article("b"));
    EXPECT_EQ(run(host, c.tail), articleIdentification("A.DAT", c.outputA) +
                                     articleIdentification("B.DAT", c.outputB) +
                                     kTotalsOfTwo)
        << c.tail;
    EXPECT_EQ(host.file(std::string(c.outputA)), articleDocument("a")) << c.tail;
    EXPECT_EQ(host.file(std::string(c.outputB)), articleDocument("b")) << c.tail;
  }
}

TEST(WildcardRun, MatchesWhoseDerivedNameIsTheirOwnAreRefused) {
  MemoryHost host;
  host.addFile("A.TXT", article("a"));
  host.addFile("B.TXT", article("b"));
  auto identical = [](const std::string& name) {
    return "**ERROR** Input and output filenames identical; cannot process " + name +
           "\r\n";
  };
  EXPECT_EQ(run(host, "*.TXT"), identical("A.TXT") + identical("B.TXT") + kZeroTotals);
  // The first match goes to the explicit name; the second is refused.
  EXPECT_EQ(run(host, "*.TXT ONE.OUT"), articleIdentification("A.TXT", "ONE.OUT") +
                                            identical("B.TXT") + kTotalsOfOne);
  EXPECT_EQ(host.file("ONE.OUT"), articleDocument("a"));
  EXPECT_EQ(host.file("A.TXT"), article("a"));
  EXPECT_EQ(host.file("B.TXT"), article("b"));
}

TEST(WildcardRun, AnOutputCreatedDuringTheRunIsNotAMatch) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  EXPECT_EQ(run(host, "*.DAT ZZ.DAT"), articleIdentification("A.DAT", "ZZ.DAT") +
                                           articleIdentification("B.DAT", "B.TXT") +
                                           kTotalsOfTwo);
  EXPECT_EQ(host.file("ZZ.DAT"), articleDocument("a"));
  EXPECT_EQ(host.file("B.TXT"), articleDocument("b"));
}

TEST(WildcardRun, BareNamesOfMatchesAreComparedAsTheyStand) {
  MemoryHost host;
  host.addFile("SUB/A.TXT", article("a"));
  host.addFile("SUB/B.DAT", article("b"));
  // A.TXT in SUB would go to A.TXT here: the names are equal.
  EXPECT_EQ(run(host, "SUB/*.* /LB.DAT"),
            "**ERROR** Input and output filenames identical; cannot process A.TXT\r\n"
            "**ERROR** Attempt to process Index File\r\n" +
                std::string(kZeroTotals));
  EXPECT_FALSE(host.hasFile("A.TXT"));
  EXPECT_FALSE(host.hasFile("B.TXT"));
  EXPECT_EQ(host.file("B.DAT"), "");
}

TEST(WildcardRun, MatchesInAnotherDirectoryWithAnExplicitOutputName) {
  MemoryHost host;
  host.addFile("SUB/A.DAT", article("a"));
  host.addFile("SUB/B.DAT", article("b"));
  EXPECT_EQ(run(host, "SUB/*.DAT ONE.TXT"), articleIdentification("A.DAT", "ONE.TXT") +
                                                articleIdentification("B.DAT", "B.TXT") +
                                                kTotalsOfTwo);
  EXPECT_EQ(host.file("ONE.TXT"), articleDocument("a"));
  EXPECT_EQ(host.file("B.TXT"), articleDocument("b"));
}

// ---------------------------------------------------------------------------
// The console's 80 columns

TEST(ConsoleWidth, IdentificationLineOfExactlyEightyColumns) {
  // "Display article;  input file = " is 31 columns, "   output file = " 17.
  const std::string name31 = std::string(27, 'N') + ".DAT";
  const std::string name32 = std::string(28, 'N') + ".DAT";
  const std::string tab31 = "\t" + std::string(26, 'N') + ".DAT";
  struct Case {
    std::string name;
    std::string firstLines;
  };
  const Case cases[] = {
      {name31, "Display article;  input file = " + name31 + "   output file = X\r\n"},
      {tab31, "Display article;  input file = " + tab31 + "   output file = X\r\n"},
      {name32, "Display article;  input file = " + name32 + "   output file = \r\nX\r\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile(c.name, article("a"));
    EXPECT_EQ(run(host, c.name + " X"), c.firstLines + "Last updated: 01/02/97\r\n");
    EXPECT_EQ(host.file("X"), articleDocument("a"));
  }
}

TEST(ConsoleWidth, AnEmptyOutputNameAtColumnEightyStaysOnTheLine) {
  // ".", then 31 letters: the derived name under the pattern "*" is empty.
  const std::string name = "." + std::string(31, 'N');
  MemoryHost host;
  host.addFile(name, article("a"));
  EXPECT_EQ(run(host, name + " *"), "Display article;  input file = " + name +
                                        "   output file = \r\n"
                                        "Last updated: 01/02/97\r\n"
                                        "**ERROR** Cannot create output file \r\n");
}

TEST(ConsoleWidth, ErrorLineWithTheInputName) {
  // The message is 50 columns; a name of 30 fits, one of 31 does not.
  const std::string name30 = std::string(26, 'B') + ".DAT";
  const std::string name31 = std::string(27, 'B') + ".DAT";
  MemoryHost host;
  host.addFile(name30, "VIS and nothing valid after it at all");
  host.addFile(name31, "VIS and nothing valid after it at all");
  // A name without a wildcard brings no totals, so the error line is the entire console text after
  // the banner.
  EXPECT_EQ(run(host, name30),
            "**ERROR** Not a valid file type -- cannot process " + name30 + "\r\n");
  EXPECT_EQ(run(host, name31),
            "**ERROR** Not a valid file type -- cannot process \r\n" + name31 + "\r\n");
}

TEST(ConsoleWidth, ThreadLineBreaksBeforeTheSectionName) {
  Thread thread;
  thread.header.forumName = std::string(60, 'F');
  thread.header.sectionName = "SEC";
  thread.header.subject = "S";
  thread.header.updated = stamp(0, 0, 0, 31, 12, 1999);
  MemoryHost host;
  host.addFile("T.DAT", buildThread(thread));
  // 60 + 9 + 9 columns; "SEC" does not fit in the two left.
  EXPECT_EQ(run(host, "T.DAT"),
            "Forum thread;  input file = T.DAT   output file = T.TXT\r\n" +
                std::string(60, 'F') +
                " Forum   Section: \r\n"
                "SEC   Subject: S\r\n"
                "Last updated: 12/31/99\r\n"
                "Total messages: 0 \r\n");
}

// ---------------------------------------------------------------------------
// Totals

TEST(RunTotals, ATypeWhoseFilesHoldNoMessagesGetsNoLine) {
  Email email;
  email.subject = "s";
  MemoryHost host;
  host.addFile("A.DAT", buildEmail(email));
  // A thread without messages is still converted, so it counts as a file: two files, but one
  // message from the e-mail alone and no line for threads.
  host.addFile("B.DAT", buildThread(Thread{}));
  const std::string totals =
      "Total files processed: 2   Total messages processed: 1 \r\n"
      "E-mail messages: 1   Total messages: 1 \r\n";
  // With /X the totals are the whole console text. The run after it also writes identification
  // lines, so there just the end is compared.
  EXPECT_EQ(run(host, "*.DAT /X"), totals);
  std::string console = run(host, "*.DAT");
  // Stops the test if the console is too short. The subtraction below is unsigned and would wrap
  // to a huge start position.
  ASSERT_GE(console.size(), totals.size());
  EXPECT_EQ(console.substr(console.size() - totals.size()), totals);
}

TEST(RunTotals, EveryFileRejected) {
  MemoryHost host;
  host.addFile("A.DAT", "");
  host.addFile("B.DAT", "VIS, but much too short");
  EXPECT_EQ(run(host, "*.DAT"),
            "**ERROR** Input file A.DAT is empty or does not exist\r\n"
            "**ERROR** Not a valid file type -- cannot process B.DAT\r\n" +
                std::string(kZeroTotals));
}

// ---------------------------------------------------------------------------
// Name checks

TEST(NameChecks, TheyRunInTheirOrder) {
  const std::string identical =
      "**ERROR** Input and output filenames identical; cannot process ";
  const std::string indexFile = "**ERROR** Attempt to process Index File\r\n";
  struct Case {
    std::string_view tail;
    std::string console;
  };
  const Case cases[] = {
      // The derived output IDX.TXT is the input: the first check wins.
      {"IDX.TXT /LIDX.TXT", identical + "IDX.TXT\r\n"},
      {"A.DAT A.DAT /LA.DAT", identical + "A.DAT\r\n"},
      {"A.DAT /LA.DAT", indexFile},
      // No input: the derived output ".TXT" is the index.
      {"/L.TXT", indexFile},
      {"/LIDX", "**ERROR** Input file not found\r\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    host.addFile("IDX.TXT", "an index line\r\n");
    EXPECT_EQ(run(host, c.tail), c.console) << c.tail;
    EXPECT_EQ(host.file("A.DAT"), article("a")) << c.tail;
    EXPECT_EQ(host.file("IDX.TXT"), "an index line\r\n") << c.tail;
    EXPECT_FALSE(host.hasFile("A.TXT")) << c.tail;
  }
}

// ---------------------------------------------------------------------------
// E-mail documents

Email workedExample() {
  Email email;
  // The header has a subject and a date of its own, different from those of the message below, so
  // that the tests can tell which of the two reaches the console, the document and the index.
  email.header.subject = "Header subject";
  email.header.sectionName = "Inbox";
  email.header.forumName = "Mail";
  email.header.updated = stamp(0, 0, 12, 7, 4, 1996);
  email.date = stamp(5, 7, 14, 5, 3, 1996);
  email.subject = "Hello";
  email.senderName = "Ann Lee";
  email.senderAddress = "A100";
  email.to = {{"Bob", "B200"}};
  email.cc = {{"Cy", "C300"}};
  email.parts = {{0, "See you.", std::nullopt}};
  return email;
}

TEST(EmailDocument, WorkedExampleWithDatesAndIndex) {
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(workedExample()));
  EXPECT_EQ(run(host, "MAIL.DAT /D /LIDX"),
            "E-mail message;  input file = MAIL.DAT   output file = MAIL.TXT\r\n"
            "Last updated: 04/07/96\r\n");
  EXPECT_EQ(host.file("MAIL.TXT"),
            "E-mail message   Subject: Hello   03/05/96   14:07:05\r\n"
            "From: Ann Lee" +
                blanks(16) +
                "A100\r\n"
                "To:   Bob" +
                blanks(20) +
                "B200\r\n"
                "\r\n"
                "CC:   Cy" +
                blanks(21) +
                "C300\r\n"
                "See you.\r\n");
  EXPECT_EQ(host.file("IDX"), "MAIL.DAT;E-mail message;Inbox;Mail;Hello;   1\r\n");
}

TEST(EmailDocument, ColumnMoveCornerCases) {
  Email email = workedExample();
  email.senderName = std::string(23, 'n');  // "From: " and 23: column 29
  email.to = {
      {"ab\rcd", "R1"},              // a CR restarts the column: 2 before the move
      {"ab\ncd", "L2"},              // an LF does not count
      {"a\tb", "T3"},                // nor does a tab
      {"\xe9t\xe9", "H4"},           // bytes above 127 count one each
      {"abc\r", "C5"},               // column 0 at the move
      {std::string(25, 'w'), "W6"},  // past column 30
  };
  email.cc = {};
  email.parts = {};
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(email));
  run(host, "MAIL.DAT");
  EXPECT_EQ(host.file("MAIL.TXT"),
            "E-mail message   Subject: Hello\r\n"
            "From: " +
                std::string(23, 'n') +
                "A100\r\n"
                "To:   ab\rcd" +
                blanks(27) +
                "R1\r\n"
                "      ab\ncd" +
                blanks(19) +
                "L2\r\n"
                "      a\tb" +
                blanks(21) +
                "T3\r\n"
                "      \xe9t\xe9" +
                blanks(20) +
                "H4\r\n"
                "      abc\r" +
                blanks(29) +
                "C5\r\n"
                "      " +
                std::string(25, 'w') + "\r\n" + blanks(29) +
                "W6\r\n"
                "\r\n");
  email.senderName = std::string(24, 'n');
  email.to = {};
  host.addFile("MAIL.DAT", buildEmail(email));
  run(host, "MAIL.DAT");
  EXPECT_EQ(host.file("MAIL.TXT"),
            "E-mail message   Subject: Hello\r\n"
            "From: " +
                std::string(24, 'n') + "\r\n" + blanks(29) +
                "A100\r\n"
                "\r\n");
}

void appendEntry(ByteBuilder& out, std::string_view name, std::string_view address) {
  out.counted(name).counted(address).i32(0);
}

TEST(EmailDocument, CountsOfZeroOrLessReadNoEntries) {
  ByteBuilder out;
  Header header;
  header.itemType = 1;
  appendHeader(out, header);
  out.i16(0).timestamp(stamp(0, 0, 9, 2, 3, 1996)).zeros(6);
  out.counted("Subj").counted("Sender").counted("S1");
  out.u8(1);
  appendEntry(out, "To one", "T1");
  out.i16(0);
  out.i16(-1);  // further To count
  out.i16(0).u8(0);
  out.u8(0);  // CC count
  out.u8(1);  // BC count
  appendEntry(out, "Bc one", "B1");
  out.counted("").i32(0).u8(0).zeros(12).counted("");
  out.u8(1);  // one part of kind 0, 3 bytes
  out.u8(0).i32(3).counted("").counted("").u8(0).i32(0).counted("");
  out.u8(0);
  out.i16(-5);  // further CC count
  out.i16(1);   // further BC count
  appendEntry(out, "Bc two", "B2");
  out.raw("abc");
  MemoryHost host;
  host.addFile("MAIL.DAT", out.bytes());
  run(host, "MAIL.DAT");
  EXPECT_EQ(host.file("MAIL.TXT"),
            "E-mail message   Subject: Subj\r\n"
            "From: Sender" +
                blanks(17) +
                "S1\r\n"
                "To:   To one" +
                blanks(17) +
                "T1\r\n"
                "\r\n"
                "BC:   Bc one" +
                blanks(17) +
                "B1\r\n"
                "BC:   Bc two" +
                blanks(17) +
                "B2\r\n"
                "abc\r\n");
}

TEST(EmailDocument, FirstListCountsAndThePartCountAreUnsignedBytes) {
  Email email = workedExample();
  email.to = {};
  email.cc.clear();
  std::string expectedCc;
  for (int i = 0; i < 130; ++i) {
    std::string name = "N" + std::to_string(1000 + i);  // five characters
    email.cc.push_back({name, "C"});
    expectedCc += (i == 0 ? "CC:   " : "      ") + name + blanks(18) + "C\r\n";
  }
  email.parts.clear();
  for (int i = 0; i < 128; ++i) email.parts.push_back({3, "", std::nullopt});
  email.parts.push_back({0, "end", std::nullopt});
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(email));
  run(host, "MAIL.DAT");
  EXPECT_EQ(host.file("MAIL.TXT"),
            "E-mail message   Subject: Hello\r\n"
            "From: Ann Lee" +
                blanks(16) +
                "A100\r\n"
                "\r\n" +
                expectedCc + "end\r\n");
}

// ---------------------------------------------------------------------------
// Dates

TEST(LastUpdated, AlwaysTheHeaderDate) {
  EnsStory story;
  story.header.subject = "Storm";
  // The header date differs from the item's own date in each of the four files, so a mix-up would
  // show: here 1990 for the console and 1996 for the document.
  story.header.updated = stamp(1, 2, 3, 4, 5, 1990);
  story.date = stamp(0, 30, 8, 4, 3, 1996);
  story.text = "Wind.";
  Email email = workedExample();
  ForumMessage message;
  message.header.updated = stamp(0, 0, 0, 9, 10, 1991);
  message.date = stamp(0, 0, 9, 2, 3, 1996);
  message.subject = "Roses";
  message.text = "t";
  Thread thread;
  thread.header.forumName = "F";
  thread.header.sectionName = "S";
  thread.header.subject = "Sub";
  thread.header.updated = stamp(0, 0, 0, 31, 12, 1999);
  ThreadMessage posted;
  posted.number = 1;
  // The message is dated 1980 and the thread header 1999; the console must show the header's date,
  // not that of a message.
  posted.posted = stamp(0, 0, 0, 1, 1, 1980);
  thread.messages = {posted};

  MemoryHost host;
  host.addFile("E.DAT", buildEnsStory(story));
  host.addFile("M.DAT", buildEmail(email));
  host.addFile("F.DAT", buildForumMessage(message));
  host.addFile("T.DAT", buildThread(thread));
  EXPECT_EQ(run(host, "E.DAT /D"),
            "ENS story;  input file = E.DAT   output file = E.TXT\r\n"
            "Last updated: 05/04/90\r\n");
  EXPECT_EQ(host.file("E.TXT"),
            "ENS story   Subject: Storm   03/04/96   08:30:00\r\nWind.\r\n");
  EXPECT_EQ(run(host, "M.DAT /D"),
            "E-mail message;  input file = M.DAT   output file = M.TXT\r\n"
            "Last updated: 04/07/96\r\n");
  EXPECT_EQ(run(host, "F.DAT /D"),
            "Forum message;  input file = F.DAT   output file = F.TXT\r\n"
            "Last updated: 10/09/91\r\n");
  // The first line has 52 characters and its line end two more; what follows it does not matter to
  // this test.
  EXPECT_EQ(host.file("F.TXT").substr(0, 54),
            "Forum message   Subject: Roses   03/02/96   09:00:00\r\n");
  EXPECT_EQ(run(host, "T.DAT /D"),
            "Forum thread;  input file = T.DAT   output file = T.TXT\r\n"
            "F Forum   Section: S   Subject: Sub\r\n"
            "Last updated: 12/31/99\r\n"
            "Total messages: 1 \r\n");
}

TEST(LastUpdated, FieldsOfOneHundredAndMoreKeepAllTheirDigits) {
  DisplayArticle a;
  a.header.subject = "Far";
  // Values no calendar has are printed as they are, without being refused or cut to two digits.
  // Padding applies to short values, so 7 minutes become 07. The year is shown as 255 + 70 = 325.
  a.header.updated = {200, 7, 5, 255, 123, 255};  // s, min, h, day, month, year
  a.text = "x";
  MemoryHost host;
  host.addFile("A.DAT", buildDisplayArticle(a));
  EXPECT_EQ(run(host, "A.DAT /D"),
            "Display article;  input file = A.DAT   output file = A.TXT\r\n"
            "Last updated: 123/255/325\r\n");
  EXPECT_EQ(host.file("A.TXT"),
            "Display article   Subject: Far\r\n"
            "   123/255/325   05:07:200\r\n"
            "\r\n"
            "x\r\n");
}

// ---------------------------------------------------------------------------
// Index-only runs

void addOneOfEach(MemoryHost& host) {
  // The file names start with digits so that their order by name fixes the order of the index
  // lines in a wildcard run.
  Email email = workedExample();
  host.addFile("1MAIL.DAT", buildEmail(email));

  ForumMessage message;
  // The header names of this message differ from its own below. The index must show the message's
  // own, so none of the "h" names may turn up there.
  message.header.subject = "hsubj";
  message.header.sectionName = "hsect";
  message.header.forumName = "hforum";
  message.subject = "Msg subject";
  message.sectionName = "Msg section";
  message.forumName = "Msg forum";
  message.text = "forum text";
  host.addFile("2FORUM.DAT", buildForumMessage(message));

  Thread thread;
  thread.header.subject = "T subject";
  thread.header.sectionName = "T section";
  thread.header.forumName = "T forum";
  // Two messages make the thread's count differ from 1, so that files and messages give different
  // totals: 5 and 6.
  for (int n = 1; n <= 2; ++n) {
    ThreadMessage m;
    m.number = n;
    m.text = "t";
    thread.messages.push_back(m);
  }
  host.addFile("3THREAD.DAT", buildThread(thread));

  DisplayArticle article;
  article.header.subject = "A subject";
  article.header.sectionName = "A section";
  article.header.forumName = "A forum";
  article.text = "article text";
  host.addFile("5ARTICLE.DAT", buildDisplayArticle(article));

  EnsStory story;
  story.header.subject = "S subject";
  story.header.sectionName = "S section";
  story.header.forumName = "S forum";
  story.firstString = "first";
  story.secondString = "second";
  story.text = "story text";
  host.addFile("6STORY.DAT", buildEnsStory(story));
}

// The third and fourth fields depend on the type: section then forum for e-mail and articles,
// forum then section for forum messages and threads. A story gives its forum and then its two own
// strings, so its header subject and section do not appear.
const char kOneOfEachIndex[] =
    "1MAIL.DAT;E-mail message;Inbox;Mail;Hello;   1\r\n"
    "2FORUM.DAT;Forum message;Msg forum;Msg section;Msg subject;   1\r\n"
    "3THREAD.DAT;Forum thread;T forum;T section;T subject;   2\r\n"
    "5ARTICLE.DAT;Display article;A section;A forum;A subject;   1\r\n"
    "6STORY.DAT;ENS story;S forum;first;second;   1\r\n";

// The thread adds two messages and the others one each, 6 in all. The plural is the type name with
// an s put behind it, hence "storys".
const char kOneOfEachTotals[] =
    "Total files processed: 5   Total messages processed: 6 \r\n"
    "E-mail messages: 1   Total messages: 1 \r\n"
    "Forum messages: 1   Total messages: 1 \r\n"
    "Forum threads: 1   Total messages: 2 \r\n"
    "Display articles: 1   Total messages: 1 \r\n"
    "ENS storys: 1   Total messages: 1 \r\n";

TEST(IndexOnly, OutputsThatCouldNotBeCreatedDoNotMatter) {
  MemoryHost host;
  addOneOfEach(host);
  for (const char* name :
       {"1MAIL.TXT", "2FORUM.TXT", "3THREAD.TXT", "5ARTICLE.TXT", "6STORY.TXT"}) {
    host.unwritable.insert(name);
  }
  EXPECT_EQ(run(host, "*.DAT /X /A /D /T /LIDX"), kOneOfEachTotals);
  EXPECT_EQ(host.file("IDX"), kOneOfEachIndex);
}

TEST(IndexOnly, EachTypeIsReadOnlyUpToItsIndexPoint) {
  // Files that end right at their type's index point still give full lines.
  MemoryHost full;
  // This host is never run. It supplies complete files from which the shorter ones below are cut.
  addOneOfEach(full);
  MemoryHost host;
  // E-mail: up to the sender address. Header 26 + 1 + 14 + 1 + 5 + 1 + 4
  // + 1 = 53 bytes; then 2 + 6 + 6, "Hello", "Ann Lee", "A100".
  host.addFile("1MAIL.DAT", full.file("1MAIL.DAT").substr(0, 53 + 14 + 6 + 8 + 5));
  // Forum message: its text is the last field, after the forum name.
  std::string forum = full.file("2FORUM.DAT");
  // Takes off the ten bytes of "forum text"; the names and the subject before them are all the
  // index line needs.
  host.addFile("2FORUM.DAT", forum.substr(0, forum.size() - 10));
  // Display article: the header alone.
  std::string display = full.file("5ARTICLE.DAT");
  // Takes off the twelve bytes of "article text".
  host.addFile("5ARTICLE.DAT", display.substr(0, display.size() - 12));
  // ENS story: up to the 32-bit value behind the two story strings.
  std::string story = full.file("6STORY.DAT");
  // Takes off the ten bytes of "story text" and the four of the value before it.
  host.addFile("6STORY.DAT", story.substr(0, story.size() - 10 - 4));
  // The thread is copied whole, so this test sets no limit on how far its type is read.
  host.addFile("3THREAD.DAT", full.file("3THREAD.DAT"));
  // The console shows the totals and no error, so none of the cut files was read beyond its end.
  EXPECT_EQ(run(host, "*.DAT /X /LIDX"), kOneOfEachTotals);
  EXPECT_EQ(host.file("IDX"), kOneOfEachIndex);
}

TEST(IndexOnly, NameChecksAndErrorsStillApplyButNoDocumentIsTouched) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  host.addFile("A.TXT", article("old"));
  host.addFile("BAD.DAT", "VIS, but not valid");
  // An output name that is an existing file is never opened.
  EXPECT_EQ(run(host, "A.DAT B.DAT /X /LIDX"), "");
  EXPECT_EQ(host.file("B.DAT"), article("b"));
  EXPECT_EQ(run(host, "A.TXT /X /LIDX"),
            "**ERROR** Input and output filenames identical; cannot process A.TXT\r\n");
  EXPECT_EQ(run(host, "BAD.DAT /X /LIDX"),
            "**ERROR** Not a valid file type -- cannot process BAD.DAT\r\n");
  EXPECT_EQ(run(host, "NONE.DAT /X /LIDX"),
            "**ERROR** Input file NONE.DAT is empty or does not exist\r\n");
  EXPECT_EQ(host.file("IDX"), articleIndexLine("A.DAT", "a"));
  EXPECT_EQ(host.file("A.TXT"), article("old"));
}

// ---------------------------------------------------------------------------
// The index file's end-of-file mark

TEST(IndexEndMark, OnlyTheLastHundredAndTwentyEightBytesAreSearched) {
  const std::string line = articleIndexLine("A.DAT", "a");
  struct Case {
    std::string before;
    std::string kept;  // with the line end a last line left open gets
  };
  const Case cases[] = {
      {"\x1a", ""},
      // The first mark of the window, not the first of the file.
      {"\x1a" + std::string(200, 'x') + "\x1a" + "yz\x1a",
       "\x1a" + std::string(200, 'x') + "\r\n"},
      // The first byte of the window.
      {std::string(10, 'y') + "\x1a" + std::string(127, 'x'),
       std::string(10, 'y') + "\r\n"},
      // One byte before the window.
      {std::string(10, 'y') + "\x1a" + std::string(128, 'x'),
       std::string(10, 'y') + "\x1a" + std::string(128, 'x') + "\r\n"},
      // The first byte of the window with a line end just before it.
      {std::string(10, 'y') + "\n\x1a" + std::string(127, 'x'),
       std::string(10, 'y') + "\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    host.addFile("IDX", c.before);
    run(host, "A.DAT /LIDX");
    EXPECT_EQ(host.file("IDX"), c.kept + line) << c.before.size();
  }
}

TEST(IndexEndMark, CutOnceWhenTheFirstLineIsWritten) {
  MemoryHost host;
  host.addFile("A.DAT", "VIS, not valid at all here");
  host.addFile("B.DAT", article("b"));
  host.addFile("C.DAT", article("c"));
  host.addFile("IDX", "OLD\x1a");
  run(host, "*.DAT /LIDX");
  EXPECT_EQ(host.file("IDX"),
            "OLD\r\n" + articleIndexLine("B.DAT", "b") + articleIndexLine("C.DAT", "c"));
}

TEST(IndexEndMark, AnIndexThatReceivesNoLineKeepsItsMark) {
  struct Case {
    std::string_view tail;
    std::string_view input;
  };
  const Case cases[] = {
      {"NONE.DAT /LIDX", ""},    {"A.DAT /LIDX", ""},  // rejected
      {"B.DAT /A /LIDX", "n\n"},                       // declined
      {"B.DAT /LIDX /X /?", ""},                       // help screen
      {"*.DAT /LIDX", ""},                             // only A.DAT, rejected
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", "VIS, not valid at all here");
    host.addFile("B.DAT", article("b"));
    if (c.tail[0] == '*') host.files.erase("B.DAT");
    host.addFile("IDX", "OLD\x1a");
    host.standardInput = std::string(c.input);
    run(host, c.tail);
    EXPECT_EQ(host.file("IDX"), "OLD\x1a") << c.tail;
  }
}

TEST(IndexEndMark, AMarkInsideAnEarlierLineIsKept) {
  // A subject holding byte 26 reaches the index unchanged; the next run
  // must not take it for an end-of-file mark and cut that line.
  MemoryHost host;
  host.addFile("A.DAT", article("a\x1a"
                                "b"));
  host.addFile("B.DAT", article("c"));
  run(host, "A.DAT /LIDX");
  EXPECT_EQ(host.file("IDX"), articleIndexLine("A.DAT",
                                               "a\x1a"
                                               "b"));
  run(host, "B.DAT /LIDX");
  EXPECT_EQ(host.file("IDX"), articleIndexLine("A.DAT",
                                               "a\x1a"
                                               "b") +
                                  articleIndexLine("B.DAT", "c"));
}

}  // namespace
}  // namespace kestron::testing
