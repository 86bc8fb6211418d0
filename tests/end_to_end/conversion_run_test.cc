// The conversion run end to end: name checks and their messages, output
// names, wildcard runs and their totals, and the /A question.
#include <gtest/gtest.h>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// The default text lets a test name just the subject; tests that check the index or the output
// text look for that subject again there.
std::string article(std::string_view subject, std::string_view text = "Body.") {
  return datedArticle(subject, text);
}

// Pairs with article(): it gives the console lines expected for a file built by datedArticle, so a
// test spells out only what follows them. Names must be passed as the console shows them, which
// for a wildcard match is without the directory.
std::string identification(std::string_view input, std::string_view output) {
  return datedArticleIdentification(input, output);
}

// The banner is cut off, so expected strings start at the first line after it. The host is passed
// by reference and keeps what a run wrote; a second run on the same host therefore starts from the
// files the first one left.
std::string run(MemoryHost& host, std::string_view tail) {
  return consoleAfterBanner(runInMemory(host, tail));
}

TEST(ConversionRun, NoInputName) {
  MemoryHost host;
  EXPECT_EQ(run(host, "/D"), "**ERROR** Input file not found\r\n");
  EXPECT_EQ(run(host, "/D /LINDEX.TXT"), "**ERROR** Input file not found\r\n");
  // An index that gets no line is not created.
  EXPECT_FALSE(host.hasFile("INDEX.TXT"));
}

TEST(ConversionRun, MissingAndEmptyInputsAreLeftAsTheyWere) {
  MemoryHost host;
  host.addFile("EMPTY.DAT", "");
  auto message = [](const std::string& name) {
    return "**ERROR** Input file " + name + " is empty or does not exist\r\n";
  };
  EXPECT_EQ(run(host, "MISSING.DAT"), message("MISSING.DAT"));
  EXPECT_EQ(run(host, "EMPTY.DAT"), message("EMPTY.DAT"));
  EXPECT_FALSE(host.hasFile("MISSING.DAT"));
  EXPECT_FALSE(host.hasFile("MISSING.TXT"));
  EXPECT_TRUE(host.hasFile("EMPTY.DAT"));
  EXPECT_FALSE(host.hasFile("EMPTY.TXT"));
}

TEST(ConversionRun, InvalidStoreFilesAreRejected) {
  std::string valid = article("S");
  struct Case {
    std::string name;
    std::string content;
  };
  // The signature is case sensitive and compared in full: "vis" fails, and so does "VIX", which
  // differs only in its third byte. SHORT.DAT keeps a valid start but has 30 bytes, one less than
  // the smallest accepted file below.
  std::vector<Case> cases = {
      {"SIG.DAT", "vis" + valid.substr(3)},
      {"SIG2.DAT", "VIX" + valid.substr(3)},
      {"SHORT.DAT", valid.substr(0, 30)},
  };
  // Values on both sides of accepted types, plus 255, which becomes a negative char where char is
  // signed. The type is the byte at offset 9, after three signature bytes and six more.
  for (int type : {0, 4, 7, 255}) {
    std::string bytes = valid;
    bytes[9] = static_cast<char>(type);
    cases.push_back({"TYPE" + std::to_string(type) + ".DAT", bytes});
  }
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile(c.name, c.content);
    // The message comes without identification lines, so the file is checked before anything about
    // it is shown. No output is created and no index line is written.
    EXPECT_EQ(run(host, c.name + " /LIDX"),
              "**ERROR** Not a valid file type -- cannot process " + c.name + "\r\n");
    EXPECT_FALSE(host.hasFile(c.name.substr(0, c.name.find('.')) + ".TXT"));
    EXPECT_EQ(host.file("IDX"), "");
  }
  // 31 bytes with a valid signature and type are accepted.
  MemoryHost host;
  // 3 + 6 + 1 + 21 = 31 bytes, with the type 5 at offset 9. The zero bytes come from
  // std::string(n, '\0') because a literal converted to a string would stop at its first NUL. The
  // zero date fields print as 00/00/70, and the subject and text come out empty.
  std::string minimal = "VIS" + std::string(6, '\0') + "\x05" + std::string(21, '\0');
  ASSERT_EQ(minimal.size(), 31u);
  host.addFile("MIN.DAT", minimal);
  EXPECT_EQ(run(host, "MIN.DAT"),
            "Display article;  input file = MIN.DAT   output file = MIN.TXT\r\n"
            "Last updated: 00/00/70\r\n");
  EXPECT_EQ(host.file("MIN.TXT"), "Display article   Subject: \r\n\r\n\r\n");
}

TEST(ConversionRun, InputAndOutputNamesThatAreTheSameFileAreRefused) {
  auto message = [](std::string_view name) {
    return "**ERROR** Input and output filenames identical; cannot process " +
           std::string(name) + "\r\n";
  };
  for (std::string_view tail : {"MAIL.TXT", "IN.DAT IN.DAT", "IN.DAT ./IN.DAT",
                                "IN.DAT .\\IN.DAT", "MAIL.TXT *.TXT"}) {
    MemoryHost host;
    host.addFile("MAIL.TXT", article("keep"));
    host.addFile("IN.DAT", article("keep"));
    EXPECT_EQ(run(host, tail), message(tail.substr(0, tail.find(' ')))) << tail;
    EXPECT_EQ(host.file("MAIL.TXT"), article("keep"));
    EXPECT_EQ(host.file("IN.DAT"), article("keep"));
  }
}

TEST(ConversionRun, OutputNames) {
  struct Case {
    std::string_view tail;
    std::string_view input;
    std::string_view output;
  };
  // A "*" in the output stands for the input name without directory and extension, and nothing is
  // appended: "OUT\*" gives OUT\MAIL. Without an output name, the name is cut at its first dot, so
  // MAIL.A.B becomes MAIL.TXT. Dots in the directory part do not count, and both "\" and "/" end a
  // directory.
  const Case cases[] = {
      {"MAIL", "MAIL", "MAIL.TXT"},
      {"MAIL.DAT *.ASC", "MAIL.DAT", "MAIL.ASC"},
      {"MAIL.DAT OUT\\*", "MAIL.DAT", "OUT\\MAIL"},
      {"MAIL.DAT PLAIN", "MAIL.DAT", "PLAIN"},
      {"MAIL.A.B", "MAIL.A.B", "MAIL.TXT"},
      {"..\\MAIL.DAT", "..\\MAIL.DAT", "..\\MAIL.TXT"},
      {"DIR.X/MAIL.DAT", "DIR.X/MAIL.DAT", "DIR.X/MAIL.TXT"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile(std::string(c.input), article("S"));
    EXPECT_EQ(run(host, c.tail), identification(c.input, c.output)) << c.tail;
    EXPECT_TRUE(host.hasFile(std::string(c.output))) << c.tail;
  }
}

TEST(ConversionRun, WildcardRunWithTotals) {
  MemoryHost host;
  host.addFile("B.DAT", article("b"));
  host.addFile("A.DAT", article("a"));
  host.addFile("C.TXT", article("c"));
  host.addFile(".HIDDEN.DAT", article("h"));
  host.addFile("SUB/D.DAT", article("d"));
  // Matches are handled in name order, not in the order they were added. A plain output name
  // serves the first match only; B.DAT falls back to B.TXT instead of overwriting FIRST.OUT. The
  // pattern skips names with a leading dot and files in subdirectories.
  EXPECT_EQ(run(host, "*.DAT FIRST.OUT"),
            identification("A.DAT", "FIRST.OUT") + identification("B.DAT", "B.TXT") +
                "Total files processed: 2   Total messages processed: 2 \r\n"
                "Display articles: 2   Total messages: 2 \r\n");
  EXPECT_TRUE(host.hasFile("FIRST.OUT"));
  EXPECT_FALSE(host.hasFile("A.TXT"));
  EXPECT_TRUE(host.hasFile("B.TXT"));
}

TEST(ConversionRun, WildcardMatchesAreOpenedInTheDirectoryOfThePattern) {
  MemoryHost host;
  host.addFile("SUB/D.DAT", article("in sub"));
  host.addFile("D.DAT", article("in current"));
  // Two files named D.DAT tell the directories apart. The input is read from SUB, as its subject
  // proves, while the console, the index and the output name use the bare name, so D.TXT lands in
  // the current directory.
  EXPECT_EQ(run(host, "SUB/*.DAT /LIDX"),
            identification("D.DAT", "D.TXT") +
                "Total files processed: 1   Total messages processed: 1 \r\n"
                "Display articles: 1   Total messages: 1 \r\n");
  // The prefix is 34 characters long: 27 up to the subject, 6 for "in sub" and 1 for the CR.
  EXPECT_EQ(host.file("D.TXT").substr(0, 34), "Display article   Subject: in sub\r");
  EXPECT_EQ(host.file("IDX"), "D.DAT;Display article;;;in sub;   1\r\n");
}

// Numbers the messages from 1. With 0 it builds a thread without messages, which is still a valid
// store file.
std::string threadOf(int messages) {
  Thread thread;
  for (int n = 1; n <= messages; ++n) {
    ThreadMessage m;
    m.number = n;
    m.text = "t";
    thread.messages.push_back(m);
  }
  return buildThread(thread);
}

TEST(ConversionRun, TotalsPerItemTypeInTypeOrder) {
  MemoryHost host;
  host.addFile("A.DAT", threadOf(12));
  host.addFile("B.DAT", threadOf(30));
  Email email;
  email.subject = "s";
  host.addFile("C.DAT", buildEmail(email));
  // The e-mail is in the last file but its line comes first, so the totals follow the item type
  // and not the order of processing. 12 + 30 + 1 gives the 43 messages, and the two threads share
  // one line with 42.
  std::string console = run(host, "*.DAT /X");
  EXPECT_EQ(console,
            "Total files processed: 3   Total messages processed: 43 \r\n"
            "E-mail messages: 1   Total messages: 1 \r\n"
            "Forum threads: 2   Total messages: 42 \r\n");
}

TEST(ConversionRun, ATypeWithoutMessagesGetsNoTotalsLine) {
  MemoryHost host;
  host.addFile("EMPTY.DAT", threadOf(0));
  host.addFile("ONE.DAT", threadOf(1));
  std::string console = run(host, "*.DAT");
  // The empty thread still counts as a processed file and, once another thread has a message, as
  // one of the 2 threads. Only a message total of zero for the type drops its line, as the second
  // host shows.
  EXPECT_EQ(console.substr(console.find("Total files")),
            "Total files processed: 2   Total messages processed: 1 \r\n"
            "Forum threads: 2   Total messages: 1 \r\n");
  MemoryHost alone;
  alone.addFile("EMPTY.DAT", threadOf(0));
  console = run(alone, "*.DAT");
  EXPECT_EQ(console.substr(console.find("Total files")),
            "Total files processed: 1   Total messages processed: 0 \r\n");
}

TEST(ConversionRun, WildcardThatMatchesNothing) {
  MemoryHost host;
  // Finding no match is an error, yet a wildcard run still ends with its totals.
  EXPECT_EQ(run(host, "*.DAT /LIDX"),
            "**ERROR** Input file not found\r\n"
            "Total files processed: 0   Total messages processed: 0 \r\n");
  EXPECT_FALSE(host.hasFile("IDX"));  // the run ends before the index is opened
}

// "*.*" where an earlier run left its documents beside the store files: a
// match that the document (or the mailbox) of another match of the run
// would replace is no input of the run, whatever it holds, so the run goes
// as it would without it, and that file gets the same new document.
TEST(ConversionRun, TheRunsOwnOutputsAreNoInputs) {
  Thread thread;
  thread.messages.push_back({});
  thread.messages[0].number = 1;
  const std::string threadFile = buildThread(thread);
  struct Case {
    const char* tail;
    std::vector<std::string> earlierOutputs;
    bool sameContent;
  };
  const Case cases[] = {
      {"*.*", {"A.TXT", "T.TXT"}, true},
      {"*", {"A.TXT"}, true},
      {"*.* Z.DAT", {"Z.DAT", "T.TXT"}, true},
      {"*.* *.OUT /LIDX", {"A.OUT", "T.OUT"}, true},
      {"*.* /M", {"A.EML", "T.MBX"}, true},
      {"*.* /MALL.MBX", {"ALL.MBX"}, false},
      {"IN/*.* IN/*.TXT", {"IN/A.TXT"}, true},
      {"*.* /J4", {"A.TXT", "T.TXT"}, true},
  };
  for (const Case& c : cases) {
    auto addStoreFiles = [&](MemoryHost& host) {
      host.processors = 4;
      for (const char* directory : {"", "IN/"}) {
        host.addFile(std::string(directory) + "A.DAT", article("a"));
        host.addFile(std::string(directory) + "T.DAT", threadFile);
      }
    };
    MemoryHost fresh;
    addStoreFiles(fresh);
    std::string expected = run(fresh, c.tail);
    MemoryHost again;
    addStoreFiles(again);
    for (const std::string& name : c.earlierOutputs) {
      again.addFile(name, "From an earlier run\r\n");
    }
    EXPECT_EQ(run(again, c.tail), expected) << c.tail;
    for (const std::string& name : c.earlierOutputs) {
      if (c.sameContent) {
        EXPECT_EQ(again.file(name), fresh.file(name)) << c.tail;
      }
    }
    EXPECT_EQ(again.file("IDX"), fresh.file("IDX")) << c.tail;
  }
}

// No output replaces a store file, so a store file that would be one
// stays an input of the run.
TEST(ConversionRun, AStoreFileNamedAsAnOutputStaysAnInput) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("Z.DAT", article("z"));
  std::string console = run(host, "*.* Z.DAT");
  EXPECT_NE(console.find("**ERROR** Output file Z.DAT is a message store file"),
            std::string::npos);
  EXPECT_NE(console.find(identification("Z.DAT", "Z.TXT")), std::string::npos);
  EXPECT_EQ(host.file("Z.DAT"), article("z"));
  EXPECT_TRUE(host.hasFile("Z.TXT"));
}

TEST(ConversionRun, TheIndexFileIsNeverProcessed) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("INDEX.DAT", "old line\r\n");
  // INDEX.DAT matches the pattern itself. It is skipped with a message and not counted, and the
  // run goes on. The index is appended to, so the old line stays in front of the new one.
  EXPECT_EQ(run(host, "*.DAT /LINDEX.DAT"),
            identification("A.DAT", "A.TXT") +
                "**ERROR** Attempt to process Index File\r\n"
                "Total files processed: 1   Total messages processed: 1 \r\n"
                "Display articles: 1   Total messages: 1 \r\n");
  EXPECT_EQ(host.file("INDEX.DAT"), "old line\r\nA.DAT;Display article;;;a;   1\r\n");
  // An output that would replace the index is refused too.
  EXPECT_EQ(run(host, "A.DAT INDEX.DAT /LINDEX.DAT"),
            "**ERROR** Attempt to process Index File\r\n");
  // The index name is compared as a file, not as text: the "./" prefix does not get past the
  // check.
  EXPECT_EQ(run(host, "A.DAT ./INDEX.DAT /LINDEX.DAT"),
            "**ERROR** Attempt to process Index File\r\n");
}

TEST(ConversionRun, OutputThatCannotBeCreated) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  host.unwritable.insert("A.TXT");
  EXPECT_EQ(run(host, "*.DAT /LIDX"),
            identification("A.DAT", "A.TXT") +
                "**ERROR** Cannot create output file A.TXT: No such file or "
                "directory\r\n" +
                identification("B.DAT", "B.TXT") +
                "Total files processed: 1   Total messages processed: 1 \r\n"
                "Display articles: 1   Total messages: 1 \r\n");
  EXPECT_EQ(host.file("IDX"), "B.DAT;Display article;;;b;   1\r\n");
  // An output pattern that leaves a "*" in the name.
  EXPECT_EQ(
      run(host, "A.DAT X*Y*Z"),
      identification("A.DAT", "XAY*Z") + "**ERROR** Cannot create output file XAY*Z\r\n");
}

TEST(ConversionRun, AnExistingStoreFileIsNeverReplacedByAnOutput) {
  // What a shell makes of an unquoted "*.DAT": the last name is the output.
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  host.addFile("OLD.TXT", "an older document");
  EXPECT_EQ(run(host, "A.DAT B.DAT /LIDX"),
            identification("A.DAT", "B.DAT") +
                "**ERROR** Output file B.DAT is a message store file; it is not "
                "replaced; \r\nquote a wildcard pattern, as in '*.DAT'\r\n");
  EXPECT_EQ(host.file("B.DAT"), article("b"));
  EXPECT_EQ(host.file("IDX"), "");
  // The protection depends on the content of the existing file, not on its mere presence: an
  // ordinary document is replaced without a question.
  EXPECT_EQ(run(host, "A.DAT OLD.TXT"), identification("A.DAT", "OLD.TXT"));
  EXPECT_NE(host.file("OLD.TXT"), "an older document");
}

TEST(ConversionRun, IndexThatCannotBeOpened) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.unwritable.insert("BAD.IDX");
  // An index that cannot be used ends the run before any conversion, which the missing A.TXT
  // confirms after all three runs. The wildcard form still adds its zero totals.
  EXPECT_EQ(run(host, "A.DAT /LBAD.IDX"),
            "**ERROR** Cannot open index file BAD.IDX: No such file or directory\r\n");
  EXPECT_EQ(run(host, "A.DAT /L"), "**ERROR** No index file name given after /L\r\n");
  EXPECT_EQ(run(host, "*.DAT /L"),
            "**ERROR** No index file name given after /L\r\n"
            "Total files processed: 0   Total messages processed: 0 \r\n");
  EXPECT_FALSE(host.hasFile("A.TXT"));
}

TEST(ConversionRun, RunWithoutWildcardWritesNoTotals) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  EXPECT_EQ(run(host, "A.DAT"), identification("A.DAT", "A.TXT"));
  EXPECT_EQ(run(host, "NONE.DAT"),
            "**ERROR** Input file NONE.DAT is empty or does not exist\r\n");
}

TEST(ProceedQuestion, Answers) {
  const std::string prompt = "Proceed? [Ynaq]: ";
  const std::string redo = "\r\n\r\nRedo from start\r\n";
  struct Case {
    std::string_view input;
    bool converted;
    std::string afterIdentification;
  };
  const Case cases[] = {
      {"\n", true, prompt + "\r\n"},
      {"y\n", true, prompt + "\r\n"},
      {"Y\r\n", true, prompt + "\r\n"},
      {"  n  \n", false, prompt + "\r\n"},
      {"\tN\n", false, prompt + "\r\n"},
      {"\"y\"\n", true, prompt + "\r\n"},
      {"\"n\n", false, prompt + "\r\n"},
      {"maybe\nYES\ny\n", true, prompt + "\r\n" + prompt + "\r\n" + prompt + "\r\n"},
      {"y,n\ny\n", true, prompt + redo + prompt + "\r\n"},
      {"\"y\" x\nn\n", false, prompt + redo + prompt + "\r\n"},
      {"", false, prompt + "\r\n"},  // input ended: no
      {"maybe\n", false, prompt + "\r\n" + prompt + "\r\n"},
      {"y", true, prompt + "\r\n"},  // a last line without LF
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("A.DAT", article("a"));
    host.standardInput = std::string(c.input);
    EXPECT_EQ(run(host, "A.DAT /A /LIDX"),
              identification("A.DAT", "A.TXT") + c.afterIdentification)
        << c.input;
    EXPECT_EQ(host.hasFile("A.TXT"), c.converted) << c.input;
    EXPECT_EQ(host.file("IDX").empty(), !c.converted) << c.input;
  }
}

TEST(ProceedQuestion, DeclinedFilesAreNotCounted) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  host.standardInput = "n\ny\n";
  EXPECT_EQ(run(host, "*.DAT /A"),
            identification("A.DAT", "A.TXT") + "Proceed? [Ynaq]: \r\n" +
                identification("B.DAT", "B.TXT") + "Proceed? [Ynaq]: \r\n" +
                "Total files processed: 1   Total messages processed: 1 \r\n"
                "Display articles: 1   Total messages: 1 \r\n");
}

TEST(ProceedQuestion, IndexOnlyRunsAskNothing) {
  MemoryHost host;
  host.addFile("A.DAT", article("a"));
  host.addFile("B.DAT", article("b"));
  // No standard input is set here. With /X no output is written, so there is nothing to confirm,
  // and both files are still counted.
  EXPECT_EQ(run(host, "*.DAT /A /X"),
            "Total files processed: 2   Total messages processed: 2 \r\n"
            "Display articles: 2   Total messages: 2 \r\n");
  EXPECT_FALSE(host.hasFile("A.TXT"));
}

TEST(ConsoleOutput, LongNamesBreakBeforeTheItemThatDoesNotFit) {
  MemoryHost host;
  std::string name(40, 'N');
  host.addFile(name, article("a"));
  std::string console = run(host, name + " " + std::string(30, 'O'));
  // The expected text is spelled out because the line break falls inside the identification. After
  // the break, the label and the 30-character name share the second line.
  EXPECT_EQ(console,
            // 31 + 40 columns fit; "   output file = " does not.
            "Display article;  input file = " + name + "\r\n   output file = " +
                std::string(30, 'O') + "\r\nLast updated: 01/02/97\r\n");
  // An item longer than the room left starts a new line and is written whole.
  MemoryHost wide;
  std::string longName(90, 'L');
  wide.addFile(longName, article("a"));
  // Here the label already takes 31 columns, so the 90-character name moves to the next line and
  // is not split. The space after "=" stays at the end of the first line.
  EXPECT_EQ(run(wide, longName + " OUT"),
            "Display article;  input file = \r\n" + longName +
                "\r\n   output file = OUT\r\nLast updated: 01/02/97\r\n");
}

TEST(ConsoleOutput, LineEndsInsideASubjectEndTheConsoleLine) {
  Thread thread;
  thread.header.forumName = "F";
  thread.header.sectionName = "S";
  thread.header.subject = "a\r\nb";
  MemoryHost host;
  host.addFile("T.DAT", buildThread(thread));
  std::string console = run(host, "T.DAT");
  // The CR and the LF in the subject each end a console line, so an empty line appears between "a"
  // and "b". The comparison stops before "Last" to leave the date out.
  EXPECT_EQ(console.substr(0, console.find("Last")),
            "Forum thread;  input file = T.DAT   output file = T.TXT\r\n"
            "F Forum   Section: S   Subject: a\r\n\r\nb\r\n");
}

}  // namespace
}  // namespace kestron::testing
