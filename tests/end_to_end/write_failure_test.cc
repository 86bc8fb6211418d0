// What a run does when the host fails it: an output or an index that cannot
// be opened or stops storing bytes, an input that cannot be opened or read.
// Each case is run twice, on a sound host and on one with the fault, and the
// difference is what these tests pin down: the console lines, and what
// becomes of the document and the index.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// One store file of each type.
struct Item {
  std::string stem;  // the name without ".DAT"
  std::string bytes;
  std::string type;        // its item type's display name
  std::string headerLine;  // the thread's line between the two others
  std::string input() const { return stem + ".DAT"; }
  std::string output() const { return stem + ".TXT"; }
  // The console lines that identify the input, written before its output
  // is created.
  std::string identification(const std::string& outputName) const {
    // The output name is a parameter because a command line may name another output than the
    // stem's ".TXT", as the test with a store file as output does.
    return type + ";  input file = " + input() + "   output file = " + outputName +
           "\r\n" + headerLine + "Last updated: 01/01/96\r\n";
  }
  std::string identification() const { return identification(output()); }
};

// Tests address these items by position (items[1] to items[4]) and by their sums: 5 files and 1 +
// 1 + 3 + 1 + 1 = 7 messages. Adding, removing or reordering an item, or changing the number of
// thread messages, means adjusting those positions and the totals passed to withoutFile().
std::vector<Item> oneOfEach() {
  Header header;
  header.subject = "Subj";
  header.sectionName = "Sect";
  header.forumName = "Forum";
  Email email;
  email.header = header;
  email.subject = "Mail subject";
  email.to = {{"Ann", "A1"}};
  email.parts = {{0, "mail text", std::nullopt}};
  ForumMessage message;
  message.header = header;
  message.subject = "Forum subject";
  message.text = "forum text";
  Thread thread;
  thread.header = header;
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    // Each message answers the one before it: 1 has parent 0, 2 has parent 1, 3 has parent 2.
    m.parent = n - 1;
    m.text = "thread text " + std::to_string(n);
    thread.messages.push_back(m);
  }
  DisplayArticle article;
  article.header = header;
  article.text = "article text";
  EnsStory story;
  story.header = header;
  story.firstString = "first";
  story.text = "story text";
  return {
      {"1MAIL", buildEmail(email), "E-mail message", ""},
      {"2FORUM", buildForumMessage(message), "Forum message", ""},
      {"3THREAD", buildThread(thread), "Forum thread",
       "Forum Forum   Section: Sect   Subject: Subj\r\n"},
      {"5ARTICLE", buildDisplayArticle(article), "Display article", ""},
      {"6STORY", buildEnsStory(story), "ENS story", ""},
  };
}

// The console after the banner and the files of the virtual disk after a run.
struct Outcome {
  std::string console;
  // Holds the inputs as well as what the run wrote, so a size check on this map counts the store
  // files too and reveals a leftover file under any name.
  std::map<std::string, std::string> files;
};

using HostSetup = std::function<void(MemoryHost&)>;

// Every call builds a new host, so a sound and a failed run share nothing but the items. The setup
// runs after the inputs are stored and before the program starts; it may add files as well as
// faults.
Outcome runOn(const std::vector<Item>& items, std::string_view tail,
              const HostSetup& setup = {}) {
  MemoryHost host;
  for (const Item& item : items) host.addFile(item.input(), item.bytes);
  // The default setup is an empty std::function, and calling one throws.
  if (setup) setup(host);
  std::string console = consoleAfterBanner(runInMemory(host, tail));
  return {console, host.files};
}

std::string fileOf(const Outcome& outcome, const std::string& name) {
  auto it = outcome.files.find(name);
  // The marker keeps a missing file apart from an empty one. Tests that expect "" for IDX
  // therefore state that the index was created but received no line.
  return it == outcome.files.end() ? "(none)" : it->second;
}

std::string writeError(const std::string& name) {
  return "**ERROR** Cannot write output file " + name + ": No space left on device\r\n";
}

// The totals lines of a sound wildcard run with one file of `item` less.
std::string withoutFile(std::string console, const std::string& type, int32_t messages,
                        int32_t allFiles, int32_t allMessages) {
  std::string totals = "Total files processed: " + std::to_string(allFiles) +
                       "   Total messages processed: " + std::to_string(allMessages) +
                       " \r\n";
  console.replace(console.find(totals), totals.size(),
                  "Total files processed: " + std::to_string(allFiles - 1) +
                      "   Total messages processed: " +
                      std::to_string(allMessages - messages) + " \r\n");
  std::string typeTotals =
      type + "s: 1   Total messages: " + std::to_string(messages) + " \r\n";
  console.erase(console.find(typeTotals), typeTotals.size());
  return console;
}

// The index lines of `index` without the one of `input`.
std::string withoutLine(std::string index, const std::string& input) {
  size_t line = index.find(input + ";");
  // The count runs up to and including the '\n', so the following line moves up without a gap. An
  // input that has no line makes erase() throw.
  index.erase(line, index.find('\n', line) + 1 - line);
  return index;
}

// --- Output documents ---------------------------------------------------------

TEST(WriteFailure, ADocumentThatStopsStoringLeavesTheOldOneAndGetsNoIndexLine) {
  for (const Item& item : oneOfEach()) {
    std::string tail = item.input() + " /D /T /LIDX";
    Outcome sound = runOn({item}, tail);
    for (bool old : {false, true}) {
      for (int64_t limit : {0, 25}) {
        Outcome failed = runOn({item}, tail, [&](MemoryHost& host) {
          if (old) host.addFile(item.output(), "an earlier document\r\n");
          host.faults[item.output()].writeLimit = limit;
        });
        std::string label = item.stem + " after " + std::to_string(limit);
        // Every console line as before, then the error.
        EXPECT_EQ(failed.console, sound.console + writeError(item.output())) << label;
        // The earlier document, or none; no temporary file is left.
        EXPECT_EQ(fileOf(failed, item.output()),
                  old ? "an earlier document\r\n" : "(none)")
            << label;
        // An index that gets no line is not created.
        EXPECT_EQ(failed.files.size(), old ? 2u : 1u) << label;
        EXPECT_EQ(fileOf(failed, "IDX"), "(none)") << label;
      }
    }
  }
}

TEST(WriteFailure, ALargeDocumentOnAFullDiskLeavesTheOldOne) {
  Thread thread;
  for (int n = 1; n <= 4; ++n) {
    ThreadMessage m;
    m.number = n;
    std::string text;
    while (text.size() < 30000) text += "word " + std::to_string(text.size()) + " ";
    m.text = text;
    thread.messages.push_back(m);
  }
  // The header line stays empty although this is a thread, because the test compares two runs and
  // does not use identification().
  Item big{"BIG", buildThread(thread), "Forum thread", ""};
  Outcome sound = runOn({big}, "BIG.DAT");
  // Makes sure that the limit of 70000 below falls inside the document; with a smaller document
  // the fault would not strike at all.
  ASSERT_GT(fileOf(sound, "BIG.TXT").size(), 100000u);
  Outcome failed = runOn({big}, "BIG.DAT", [](MemoryHost& host) {
    host.addFile("BIG.TXT", "old");
    host.faults["BIG.TXT"].writeLimit = 70000;
  });
  EXPECT_EQ(failed.console, sound.console + writeError("BIG.TXT"));
  EXPECT_EQ(fileOf(failed, "BIG.TXT"), "old");
  // Only the input and the old document, since this run writes no index.
  EXPECT_EQ(failed.files.size(), 2u);
}

TEST(WriteFailure, InAWildcardRunTheFileIsNotCountedAndTheRunGoesOn) {
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.faults["3THREAD.TXT"].writeLimit = 10;
  });
  std::string expected = withoutFile(sound.console, "Forum thread", 3, 5, 7);
  // The error comes when the thread's document is finished, thus after its identification and
  // before that of the next file, items[3].
  expected.insert(expected.find(items[3].identification()), writeError("3THREAD.TXT"));
  EXPECT_EQ(failed.console, expected);
  EXPECT_EQ(fileOf(failed, "3THREAD.TXT"), "(none)");
  EXPECT_EQ(fileOf(failed, "IDX"), withoutLine(fileOf(sound, "IDX"), "3THREAD.DAT"));
  for (const char* other : {"1MAIL.TXT", "2FORUM.TXT", "5ARTICLE.TXT", "6STORY.TXT"}) {
    EXPECT_EQ(fileOf(failed, other), fileOf(sound, other)) << other;
  }
}

TEST(WriteFailure, ADocumentThatCannotBeCreatedGetsNoIndexLineAndIsNotCounted) {
  for (const Item& item : oneOfEach()) {
    Outcome failed = runOn({item}, item.input() + " /LIDX", [&](MemoryHost& host) {
      host.faults[item.output()].refuseCreate = true;
    });
    EXPECT_EQ(failed.console, item.identification() +
                                  "**ERROR** Cannot create output file " + item.output() +
                                  ": Permission denied\r\n")
        << item.stem;
    EXPECT_EQ(fileOf(failed, item.output()), "(none)") << item.stem;
    EXPECT_EQ(fileOf(failed, "IDX"), "(none)") << item.stem;
  }
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.faults["5ARTICLE.TXT"].refuseCreate = true;
  });
  std::string expected = withoutFile(sound.console, "Display article", 1, 5, 7);
  expected.insert(
      expected.find(items[4].identification()),
      "**ERROR** Cannot create output file 5ARTICLE.TXT: Permission denied\r\n");
  EXPECT_EQ(failed.console, expected);
  EXPECT_EQ(fileOf(failed, "IDX"), withoutLine(fileOf(sound, "IDX"), "5ARTICLE.DAT"));
}

TEST(WriteFailure, AStoreFileNamedAsOutputIsReplacedWhenItCannotBeRead) {
  // The guard against replacing a store file has to read its signature.
  std::vector<Item> items = oneOfEach();
  const Item& article = items[3];
  const Item& story = items[4];
  // The second name on the command line is the output, so the article would be written over the
  // story's store file.
  std::string tail = article.input() + " " + story.input();
  Outcome sound = runOn(items, tail);
  // The line break inside the message comes from the console width: the text up to "not replaced;
  // " takes 78 of 80 columns, and the next item no longer fits.
  EXPECT_EQ(sound.console, article.identification(story.input()) +
                               "**ERROR** Output file 6STORY.DAT is a message store "
                               "file; it is not replaced; \r\nquote a wildcard "
                               "pattern, as in '*.DAT'\r\n");
  // Either the open is refused or reading fails at offset 1; in both cases the guard does not get
  // the signature. The lambdas hold a reference into `items`, which has to outlive them.
  const HostSetup faults[] = {
      [&](MemoryHost& host) { host.faults[story.input()].refuseInput = true; },
      [&](MemoryHost& host) { host.faults[story.input()].readErrorAt = 1; },
  };
  for (const HostSetup& fault : faults) {
    Outcome failed = runOn(items, tail, fault);
    EXPECT_EQ(failed.console, article.identification(story.input()));
    // What now stands under the store file's name must equal the document that the article gives
    // under its usual output name.
    EXPECT_EQ(fileOf(failed, story.input()),
              fileOf(runOn({article}, article.input()), article.output()));
  }
}

// --- The index file -----------------------------------------------------------

TEST(WriteFailure, AnIndexThatCannotBeOpenedEndsTheRunBeforeTheFirstFile) {
  std::vector<Item> items = oneOfEach();
  struct Case {
    std::string tail;
    std::string console;
  };
  // A single file ends with the error alone, while a wildcard run still prints its totals, both
  // zero.
  const Case cases[] = {
      {"1MAIL.DAT /LIDX", "**ERROR** Cannot open index file IDX: Permission denied\r\n"},
      {"*.DAT /LIDX",
       "**ERROR** Cannot open index file IDX: Permission denied\r\n"
       "Total files processed: 0   Total messages processed: 0 \r\n"},
  };
  for (const Case& c : cases) {
    Outcome failed = runOn(items, c.tail, [](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n");
      host.faults["IDX"].refuseAppend = true;
    });
    EXPECT_EQ(failed.console, c.console) << c.tail;
    EXPECT_EQ(fileOf(failed, "IDX"), "OLD\r\n") << c.tail;
    // The inputs plus the index itself.
    EXPECT_EQ(failed.files.size(), items.size() + 1) << c.tail;  // no documents
  }
}

std::string indexError(const std::string& input, const std::string& reason) {
  return "**ERROR** " + input + " not converted: index file IDX: " + reason + "\r\n";
}

// The lines of an index, each with its line end.
std::vector<std::string> linesOf(const std::string& index) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < index.size();) {
    size_t end = std::min(index.find('\n', start), index.size() - 1) + 1;
    lines.push_back(index.substr(start, end - start));
    start = end;
  }
  return lines;
}

// A file has its new document and its index line, or its old document, no
// line and an error line naming it; the index keeps its old bytes and grows
// by whole lines only, in file order.
TEST(IndexFailure, AFileWhoseLineFindsNoRoomKeepsItsOldDocumentAndIsNamed) {
  std::vector<Item> items = oneOfEach();
  for (const char* tail :
       {"*.DAT /LIDX", "*.DAT /X /LIDX", "1MAIL.DAT /LIDX", "3THREAD.DAT /X /LIDX"}) {
    auto setup = [&](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n");
      for (const Item& item : items) host.addFile(item.output(), "old");
    };
    Outcome sound = runOn(items, tail, setup);
    std::vector<std::string> soundLines = linesOf(fileOf(sound, "IDX").substr(5));
    for (int64_t limit : {0, 20, 70, 120, 190}) {
      std::string label = std::string(tail) + " room " + std::to_string(limit);
      Outcome failed = runOn(items, tail, [&](MemoryHost& host) {
        setup(host);
        host.faults["IDX"].writeLimit = limit;
      });
      std::string index = "OLD\r\n";
      int kept = 0;
      for (const std::string& line : soundLines) {
        std::string input = line.substr(0, line.find(';'));
        std::string output = input.substr(0, input.size() - 4) + ".TXT";
        bool fits = static_cast<int64_t>(index.size() - 5 + line.size()) <= limit;
        if (fits) {
          index += line;
          ++kept;
        }
        EXPECT_EQ(fileOf(failed, output), fits ? fileOf(sound, output) : "old")
            << label << " " << input;
        EXPECT_EQ(failed.console.find(indexError(input, "No space left on device")) !=
                      std::string::npos,
                  !fits)
            << label << " " << input << "\n"
            << failed.console;
      }
      EXPECT_EQ(fileOf(failed, "IDX"), index) << label;
      if (std::string(tail).find('*') != std::string::npos) {
        EXPECT_NE(
            failed.console.find("Total files processed: " + std::to_string(kept) + " "),
            std::string::npos)
            << label << "\n"
            << failed.console;
      }
      EXPECT_EQ(failed.files.size(), sound.files.size()) << label;  // no temporary file
    }
  }
}

// A document that cannot take its name has its line cut off again, and
// the end mark cut for that line comes back.
TEST(IndexFailure, ALineWhoseDocumentCannotTakeItsNameIsTakenBack) {
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX",
                        [](MemoryHost& host) { host.addFile("IDX", "OLD\r\n\x1A"); });
  for (size_t failing = 0; failing < items.size(); ++failing) {
    const Item& item = items[failing];
    Outcome failed = runOn(items, "*.DAT /LIDX", [&](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n\x1A");
      host.addFile(item.output(), "old");
      host.faults[item.output()].refusePlace = true;
    });
    int32_t messages = item.stem == "3THREAD" ? 3 : 1;
    std::string expected = withoutFile(sound.console, item.type, messages, 5, 7);
    std::string error = "**ERROR** Cannot write output file " + item.output() +
                        ": Input/output error\r\n";
    if (failing + 1 < items.size()) {
      expected.insert(expected.find(items[failing + 1].identification()), error);
    } else {
      expected.insert(expected.find("Total files processed"), error);
    }
    EXPECT_EQ(failed.console, expected) << item.stem;
    EXPECT_EQ(fileOf(failed, item.output()), "old") << item.stem;
    std::string index = withoutLine(fileOf(sound, "IDX"), item.input());
    EXPECT_EQ(fileOf(failed, "IDX"), index == "OLD\r\n" ? "OLD\r\n\x1A" : index)
        << item.stem;
  }
  // Alone, the file leaves the index as it was, end mark and all.
  Outcome single = runOn({items[0]}, "1MAIL.DAT /LIDX", [&](MemoryHost& host) {
    host.addFile("IDX", "OLD\r\n\x1A");
    host.faults["1MAIL.TXT"].refusePlace = true;
  });
  EXPECT_EQ(fileOf(single, "IDX"), "OLD\r\n\x1A");
  EXPECT_EQ(fileOf(single, "1MAIL.TXT"), "(none)");
  EXPECT_EQ(single.files.size(), 2u);
}

// What the index cannot do is said for the file it failed, naming the
// index: no lock, or a line that cannot be cut off again.
TEST(IndexFailure, AnIndexThatCannotBeLockedOrCutNamesTheFileAndTheIndex) {
  Item item = oneOfEach()[0];
  Outcome sound = runOn({item}, "1MAIL.DAT /LIDX");
  Outcome unlocked = runOn({item}, "1MAIL.DAT /LIDX", [](MemoryHost& host) {
    host.addFile("1MAIL.TXT", "old");
    host.faults["IDX"].refuseLock = true;
  });
  EXPECT_EQ(unlocked.console,
            sound.console + indexError("1MAIL.DAT", "No locks available"));
  EXPECT_EQ(fileOf(unlocked, "1MAIL.TXT"), "old");
  EXPECT_EQ(fileOf(unlocked, "IDX"), "(none)");

  Outcome uncut = runOn({item}, "1MAIL.DAT /LIDX", [](MemoryHost& host) {
    host.addFile("IDX", "OLD\r\n");
    host.faults["IDX"].refuseTruncate = true;
    host.faults["1MAIL.TXT"].refusePlace = true;
  });
  EXPECT_EQ(uncut.console,
            sound.console +
                "**ERROR** Cannot write output file 1MAIL.TXT: Input/output error\r\n"
                "**ERROR** Index file IDX keeps a stray line for 1MAIL.DAT: "
                "Input/output error\r\n");
  EXPECT_EQ(fileOf(uncut, "1MAIL.TXT"), "(none)");
}

// An index whose end cannot be read is not written to: its end mark could
// not be checked.
TEST(IndexFailure, AnIndexWhoseEndCannotBeReadIsNotWrittenTo) {
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX");
  for (const char* tail : {"*.DAT /LIDX", "1MAIL.DAT /LIDX", "*.DAT /X /LIDX"}) {
    Outcome failed = runOn(items, tail, [&](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n\x1A");
      host.faults["IDX"].readErrorAt = 0;
    });
    std::string expected = "**ERROR** Cannot read index file IDX: Input/output error\r\n";
    if (std::string(tail).find('*') != std::string::npos) {
      expected += "Total files processed: 0   Total messages processed: 0 \r\n";
    }
    EXPECT_EQ(failed.console, expected) << tail;
    EXPECT_EQ(fileOf(failed, "IDX"), "OLD\r\n\x1A") << tail;
    EXPECT_EQ(failed.files.size(), items.size() + 1) << tail;
  }
  // The index is read through the file opened for appending, so a refusal
  // to open it as an input changes nothing.
  Outcome unopened = runOn(items, "*.DAT /LIDX", [&](MemoryHost& host) {
    host.addFile("IDX", "OLD\r\n\x1A");
    host.faults["IDX"].refuseInput = true;
  });
  EXPECT_EQ(unopened.console, sound.console);
  EXPECT_EQ(fileOf(unopened, "IDX"), "OLD\r\n" + fileOf(sound, "IDX"));
}

// --- Input files --------------------------------------------------------------

TEST(ReadFailure, AnInputThatCannotBeOpenedIsNamedWithTheReason) {
  std::vector<Item> items = oneOfEach();
  for (const char* reason : {"Permission denied", "Input/output error"}) {
    const std::string refused =
        "**ERROR** Cannot open input file 2FORUM.DAT: " + std::string(reason) + "\r\n";
    Outcome single = runOn(items, "2FORUM.DAT /LIDX", [&](MemoryHost& host) {
      host.faults["2FORUM.DAT"].refuseInput = true;
      host.faults["2FORUM.DAT"].inputRefusal = reason;
    });
    EXPECT_EQ(single.console, refused);
    EXPECT_EQ(fileOf(single, "IDX"), "(none)");
    EXPECT_EQ(fileOf(single, "2FORUM.TXT"), "(none)");

    // In a wildcard run the line stands where the file's own lines would.
    std::vector<Item> others = items;
    others.erase(others.begin() + 1);
    Outcome withoutIt = runOn(others, "*.DAT /LIDX");
    Outcome failed = runOn(items, "*.DAT /LIDX", [&](MemoryHost& host) {
      host.faults["2FORUM.DAT"].refuseInput = true;
      host.faults["2FORUM.DAT"].inputRefusal = reason;
    });
    std::string expected = withoutIt.console;
    expected.insert(expected.find(items[2].identification()), refused);
    EXPECT_EQ(failed.console, expected);
    EXPECT_EQ(fileOf(failed, "IDX"), fileOf(withoutIt, "IDX"));
  }
  // A directory named as the input.
  Outcome directory =
      runOn(items, "SUB /LIDX", [](MemoryHost& host) { host.addFile("SUB/X.DAT", "x"); });
  EXPECT_EQ(directory.console,
            "**ERROR** Cannot open input file SUB: Is a directory\r\n");
}

// A length that cannot be told after the reading is a read error, not a
// change.
TEST(ReadFailure, AnInputWhoseLengthCannotBeToldAgainIsAReadError) {
  for (const Item& item : oneOfEach()) {
    std::string tail = item.input() + " /LIDX";
    Outcome sound = runOn({item}, tail);
    Outcome failed = runOn({item}, tail, [&](MemoryHost& host) {
      host.faults[item.input()].sizeUnknown = true;
    });
    EXPECT_EQ(failed.console, sound.console + "**ERROR** Cannot read input file " +
                                  item.input() + ": Input/output error\r\n")
        << item.stem;
    EXPECT_EQ(fileOf(failed, item.output()), "(none)") << item.stem;
    EXPECT_EQ(fileOf(failed, "IDX"), "(none)") << item.stem;
  }
}

std::string readError(const std::string& name) {
  return "**ERROR** Cannot read input file " + name + ": Input/output error\r\n";
}

TEST(ReadFailure, AReadErrorInTheHeaderIsReportedAsSuch) {
  for (const Item& item : oneOfEach()) {
    for (int64_t errorAt : {0, 3, 9, 10, 30}) {
      Outcome failed = runOn({item}, item.input() + " /LIDX", [&](MemoryHost& host) {
        host.faults[item.input()].readErrorAt = errorAt;
      });
      EXPECT_EQ(failed.console, readError(item.input())) << item.stem << " " << errorAt;
      EXPECT_EQ(fileOf(failed, "IDX"), "(none)") << item.stem;
      EXPECT_EQ(fileOf(failed, item.output()), "(none)") << item.stem;
    }
  }
}

TEST(ReadFailure, AReadErrorAnywhereEndsTheFileWithoutDocumentOrIndexLine) {
  for (const Item& item : oneOfEach()) {
    std::string tail = item.input() + " /D /T /LIDX";
    for (bool indexOnly : {false, true}) {
      std::string run = tail + (indexOnly ? " /X" : "");
      Outcome sound = runOn(
          {item}, run, [&](MemoryHost& host) { host.addFile(item.output(), "old"); });
      for (size_t errorAt = 31; errorAt < item.bytes.size(); ++errorAt) {
        Outcome failed = runOn({item}, run, [&](MemoryHost& host) {
          host.addFile(item.output(), "old");
          host.faults[item.input()].readErrorAt = static_cast<int64_t>(errorAt);
        });
        std::string label =
            item.stem + " at " + std::to_string(errorAt) + (indexOnly ? " /X" : "");
        if (indexOnly && failed.console.find("**ERROR**") == std::string::npos) {
          // Behind the index point nothing is read under /X.
          EXPECT_EQ(failed.files, sound.files) << label;
          continue;
        }
        // What was shown before the reading ended, then the error.
        const std::string error = readError(item.input());
        ASSERT_GE(failed.console.size(), error.size()) << label;
        EXPECT_EQ(failed.console.substr(failed.console.size() - error.size()), error)
            << label;
        EXPECT_EQ(sound.console.substr(0, failed.console.size() - error.size()),
                  failed.console.substr(0, failed.console.size() - error.size()))
            << label;
        EXPECT_EQ(fileOf(failed, item.output()), "old") << label;
        EXPECT_EQ(fileOf(failed, "IDX"), "(none)") << label;
        EXPECT_EQ(failed.files.size(), 2u) << label;
      }
    }
  }
}

TEST(ReadFailure, AnInputWhoseSizeChangedWhileItWasReadIsNotConverted) {
  for (const Item& item : oneOfEach()) {
    std::string tail = item.input() + " /LIDX";
    Outcome sound = runOn({item}, tail);
    for (int64_t size : {int64_t{0}, static_cast<int64_t>(item.bytes.size()) - 1,
                         static_cast<int64_t>(item.bytes.size()) + 1}) {
      Outcome changed = runOn({item}, tail, [&](MemoryHost& host) {
        host.faults[item.input()].sizeChangesTo = size;
      });
      EXPECT_EQ(changed.console,
                sound.console + "**ERROR** Input file " + item.input() +
                    " changed while it was read; it is not converted\r\n")
          << item.stem << " " << size;
      EXPECT_EQ(fileOf(changed, item.output()), "(none)") << item.stem;
      EXPECT_EQ(fileOf(changed, "IDX"), "(none)") << item.stem;
    }
  }
}

}  // namespace
}  // namespace kestron::testing
