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
  std::string type;          // its item type's display name
  std::string headerLine;    // the thread's line between the two others
  std::string input() const { return stem + ".DAT"; }
  std::string output() const { return stem + ".TXT"; }
  // The console lines that identify the input, written before its output
  // is created.
  std::string identification(const std::string& outputName) const {
    return type + ";  input file = " + input() + "   output file = " + outputName +
           "\r\n" + headerLine + "Last updated: 01/01/96\r\n";
  }
  std::string identification() const { return identification(output()); }
};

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
  std::map<std::string, std::string> files;
};

using HostSetup = std::function<void(MemoryHost&)>;

Outcome runOn(const std::vector<Item>& items, std::string_view tail,
              const HostSetup& setup = {}) {
  MemoryHost host;
  for (const Item& item : items) host.addFile(item.input(), item.bytes);
  if (setup) setup(host);
  std::string console = consoleAfterBanner(runInMemory(host, tail));
  return {console, host.files};
}

std::string fileOf(const Outcome& outcome, const std::string& name) {
  auto it = outcome.files.find(name);
  return it == outcome.files.end() ? "(none)" : it->second;
}

std::string writeError(const std::string& name) {
  return "**ERROR** Cannot write output file " + name + "\r\n";
}

// --- Output documents ---------------------------------------------------------

TEST(WriteFailure, ADocumentThatStopsStoringIsReportedAfterIt) {
  for (const Item& item : oneOfEach()) {
    std::string tail = item.input() + " /D /T /LIDX";
    Outcome sound = runOn({item}, tail);
    for (int64_t limit : {0, 25}) {
      Outcome failed = runOn({item}, tail, [&](MemoryHost& host) {
        host.faults[item.output()].writeLimit = limit;
      });
      std::string label = item.stem + " after " + std::to_string(limit);
      // Every console line as before, then the error.
      EXPECT_EQ(failed.console, sound.console + writeError(item.output())) << label;
      // The document keeps the bytes stored before the disk was full; the
      // index line is written all the same.
      EXPECT_EQ(fileOf(failed, item.output()),
                fileOf(sound, item.output()).substr(0, static_cast<size_t>(limit)))
          << label;
      EXPECT_EQ(fileOf(failed, "IDX"), fileOf(sound, "IDX")) << label;
    }
  }
}

TEST(WriteFailure, ALargeDocumentKeepsWritingIntoTheFullDiskToTheEnd) {
  Thread thread;
  for (int n = 1; n <= 4; ++n) {
    ThreadMessage m;
    m.number = n;
    std::string text;
    while (text.size() < 30000) text += "word " + std::to_string(text.size()) + " ";
    m.text = text;
    thread.messages.push_back(m);
  }
  Item big{"BIG", buildThread(thread), "Forum thread", ""};
  Outcome sound = runOn({big}, "BIG.DAT");
  ASSERT_GT(fileOf(sound, "BIG.TXT").size(), 100000u);
  Outcome failed = runOn({big}, "BIG.DAT", [](MemoryHost& host) {
    host.faults["BIG.TXT"].writeLimit = 70000;
  });
  EXPECT_EQ(failed.console, sound.console + writeError("BIG.TXT"));
  EXPECT_EQ(fileOf(failed, "BIG.TXT"), fileOf(sound, "BIG.TXT").substr(0, 70000));
}

TEST(WriteFailure, InAWildcardRunTheFileIsStillCountedAndTheRunGoesOn) {
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.faults["3THREAD.TXT"].writeLimit = 10;
  });
  std::string expected = sound.console;
  expected.insert(expected.find(items[3].identification()), writeError("3THREAD.TXT"));
  EXPECT_EQ(failed.console, expected);
  EXPECT_EQ(fileOf(failed, "3THREAD.TXT"), fileOf(sound, "3THREAD.TXT").substr(0, 10));
  EXPECT_EQ(fileOf(failed, "IDX"), fileOf(sound, "IDX"));
  for (const char* other : {"1MAIL.TXT", "2FORUM.TXT", "5ARTICLE.TXT", "6STORY.TXT"}) {
    EXPECT_EQ(fileOf(failed, other), fileOf(sound, other)) << other;
  }
}

TEST(WriteFailure, ADocumentThatCannotBeCreatedGetsNoIndexLineAndIsNotCounted) {
  for (const Item& item : oneOfEach()) {
    Outcome failed = runOn({item}, item.input() + " /LIDX", [&](MemoryHost& host) {
      host.faults[item.output()].refuseCreate = true;
    });
    EXPECT_EQ(failed.console, item.identification() + "**ERROR** Cannot create output file " +
                                  item.output() + "\r\n")
        << item.stem;
    EXPECT_EQ(fileOf(failed, item.output()), "(none)") << item.stem;
    EXPECT_EQ(fileOf(failed, "IDX"), "") << item.stem;
  }
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.faults["5ARTICLE.TXT"].refuseCreate = true;
  });
  std::string expected = sound.console;
  expected.insert(expected.find(items[4].identification()),
                  "**ERROR** Cannot create output file 5ARTICLE.TXT\r\n");
  std::string totals = "Total files processed: 5   Total messages processed: 7 \r\n";
  expected.replace(expected.find(totals), totals.size(),
                   "Total files processed: 4   Total messages processed: 6 \r\n");
  std::string articleTotals = "Display articles: 1   Total messages: 1 \r\n";
  expected.erase(expected.find(articleTotals), articleTotals.size());
  EXPECT_EQ(failed.console, expected);
  std::string index = fileOf(sound, "IDX");
  size_t line = index.find("5ARTICLE.DAT");
  index.erase(line, index.find('\n', line) + 1 - line);
  EXPECT_EQ(fileOf(failed, "IDX"), index);
}

TEST(WriteFailure, AStoreFileNamedAsOutputIsReplacedWhenItCannotBeRead) {
  // The guard against replacing a store file has to read its signature.
  std::vector<Item> items = oneOfEach();
  const Item& article = items[3];
  const Item& story = items[4];
  std::string tail = article.input() + " " + story.input();
  Outcome sound = runOn(items, tail);
  EXPECT_EQ(sound.console, article.identification(story.input()) +
                               "**ERROR** Output file 6STORY.DAT is a message store "
                               "file; it is not replaced\r\n");
  const HostSetup faults[] = {
      [&](MemoryHost& host) { host.faults[story.input()].refuseInput = true; },
      [&](MemoryHost& host) { host.faults[story.input()].readErrorAt = 1; },
  };
  for (const HostSetup& fault : faults) {
    Outcome failed = runOn(items, tail, fault);
    EXPECT_EQ(failed.console, article.identification(story.input()));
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
  const Case cases[] = {
      {"1MAIL.DAT /LIDX", "**ERROR** Cannot open index file IDX\r\n"},
      {"*.DAT /LIDX",
       "**ERROR** Cannot open index file IDX\r\n"
       "Total files processed: 0   Total messages processed: 0 \r\n"},
  };
  for (const Case& c : cases) {
    Outcome failed = runOn(items, c.tail, [](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n");
      host.faults["IDX"].refuseAppend = true;
    });
    EXPECT_EQ(failed.console, c.console) << c.tail;
    EXPECT_EQ(fileOf(failed, "IDX"), "OLD\r\n") << c.tail;
    EXPECT_EQ(failed.files.size(), items.size() + 1) << c.tail;  // no documents
  }
}

TEST(WriteFailure, AnIndexThatStopsStoringIsReportedAtTheEndOfTheRun) {
  std::vector<Item> items = oneOfEach();
  struct Case {
    const char* tail;
    int64_t limit;
  };
  // Inside the first line of a single file, inside the second of a
  // wildcard run.
  for (const Case c : {Case{"1MAIL.DAT /LIDX", 20}, Case{"*.DAT /LIDX", 70}}) {
    const std::string tail = c.tail;
    Outcome sound = runOn(items, tail, [](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n");
    });
    Outcome failed = runOn(items, tail, [&](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n");
      host.faults["IDX"].writeLimit = c.limit;
    });
    std::string expected = sound.console;
    size_t totals = expected.find("Total files processed:");
    expected.insert(totals == std::string::npos ? expected.size() : totals,
                    "**ERROR** Cannot write index file IDX\r\n");
    EXPECT_EQ(failed.console, expected) << tail;
    // The old lines and what was stored before the disk was full.
    EXPECT_EQ(fileOf(failed, "IDX"),
              fileOf(sound, "IDX").substr(0, 5 + static_cast<size_t>(c.limit)))
        << tail;
    for (const Item& item : items) {
      EXPECT_EQ(fileOf(failed, item.output()), fileOf(sound, item.output())) << tail;
    }
  }
}

TEST(WriteFailure, AnIndexThatCannotBeReopenedToCutItsEndMarkKeepsItsOldBytes) {
  std::vector<Item> items = oneOfEach();
  Outcome sound = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.addFile("IDX", "OLD\r\n\x1A");
  });
  ASSERT_EQ(fileOf(sound, "IDX").substr(0, 6), "OLD\r\n1");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.addFile("IDX", "OLD\r\n\x1A");
    host.faults["IDX"] = {.refuseAppend = true, .opensBeforeRefusal = 1};
  });
  std::string expected = sound.console;
  expected.insert(expected.find("Total files processed:"),
                  "**ERROR** Cannot write index file IDX\r\n");
  EXPECT_EQ(failed.console, expected);
  EXPECT_EQ(fileOf(failed, "IDX"), "OLD\r\n\x1A");
}

TEST(WriteFailure, AnIndexThatCannotBeReadKeepsItsEndMarkAndGrowsBehindIt) {
  std::vector<Item> items = oneOfEach();
  const HostSetup faults[] = {
      [](MemoryHost& host) { host.faults["IDX"].refuseInput = true; },
      [](MemoryHost& host) { host.faults["IDX"].readErrorAt = 0; },
  };
  Outcome sound = runOn(items, "*.DAT /LIDX");
  for (const HostSetup& fault : faults) {
    Outcome failed = runOn(items, "*.DAT /LIDX", [&](MemoryHost& host) {
      host.addFile("IDX", "OLD\r\n\x1A");
      fault(host);
    });
    EXPECT_EQ(failed.console, sound.console);
    EXPECT_EQ(fileOf(failed, "IDX"), "OLD\r\n\x1A" + fileOf(sound, "IDX"));
  }
}

// --- Input files --------------------------------------------------------------

TEST(ReadFailure, AnInputThatCannotBeOpenedIsTakenForMissing) {
  std::vector<Item> items = oneOfEach();
  const std::string missing = "**ERROR** Input file is empty or does not exist\r\n";
  Outcome single = runOn(items, "2FORUM.DAT /LIDX", [](MemoryHost& host) {
    host.faults["2FORUM.DAT"].refuseInput = true;
  });
  EXPECT_EQ(single.console, missing);
  EXPECT_EQ(fileOf(single, "IDX"), "");
  EXPECT_EQ(fileOf(single, "2FORUM.TXT"), "(none)");

  std::vector<Item> others = items;
  others.erase(others.begin() + 1);
  Outcome withoutIt = runOn(others, "*.DAT /LIDX");
  Outcome failed = runOn(items, "*.DAT /LIDX", [](MemoryHost& host) {
    host.faults["2FORUM.DAT"].refuseInput = true;
  });
  std::string expected = withoutIt.console;
  expected.insert(expected.find(items[2].identification()), missing);
  EXPECT_EQ(failed.console, expected);
  EXPECT_EQ(fileOf(failed, "IDX"), fileOf(withoutIt, "IDX"));
}

TEST(ReadFailure, AReadErrorInsideTheFirstTenBytesMakesTheFileInvalid) {
  for (const Item& item : oneOfEach()) {
    for (int64_t errorAt : {0, 3, 9}) {
      Outcome failed = runOn({item}, item.input() + " /LIDX", [&](MemoryHost& host) {
        host.faults[item.input()].readErrorAt = errorAt;
      });
      EXPECT_EQ(failed.console,
                "**ERROR** Not a valid file type -- cannot process " + item.input() + "\r\n")
          << item.stem << " " << errorAt;
      EXPECT_EQ(fileOf(failed, "IDX"), "") << item.stem;
      EXPECT_EQ(fileOf(failed, item.output()), "(none)") << item.stem;
    }
  }
}

TEST(ReadFailure, AReadErrorBehindTheTypeByteConvertsZerosWithoutAWord) {
  std::vector<Item> items = oneOfEach();
  Outcome failed = runOn({items[3]}, "5ARTICLE.DAT /LIDX", [](MemoryHost& host) {
    host.faults["5ARTICLE.DAT"].readErrorAt = 10;
  });
  EXPECT_EQ(failed.console,
            "Display article;  input file = 5ARTICLE.DAT   output file = 5ARTICLE.TXT\r\n"
            "Last updated: 00/00/70\r\n");
  EXPECT_EQ(fileOf(failed, "5ARTICLE.TXT"), "Display article   Subject: \r\n\r\n\r\n");
  EXPECT_EQ(fileOf(failed, "IDX"), "5ARTICLE.DAT;Display article;;;;   1\r\n");
}

TEST(ReadFailure, AReadErrorConvertsLikeAFileCutOffWhereItIs) {
  // From the shortest valid length on, whatever the offset of the error.
  for (const Item& item : oneOfEach()) {
    for (size_t errorAt = 31; errorAt <= item.bytes.size(); ++errorAt) {
      Item cut = item;
      cut.bytes.resize(errorAt);
      std::string tail = item.input() + " /D /T /LIDX";
      Outcome expected = runOn({cut}, tail);
      Outcome failed = runOn({item}, tail, [&](MemoryHost& host) {
        host.faults[item.input()].readErrorAt = static_cast<int64_t>(errorAt);
      });
      std::string label = item.stem + " at " + std::to_string(errorAt);
      EXPECT_EQ(failed.console, expected.console) << label;
      EXPECT_EQ(fileOf(failed, item.output()), fileOf(expected, item.output())) << label;
      EXPECT_EQ(fileOf(failed, "IDX"), fileOf(expected, "IDX")) << label;
    }
  }
}

}  // namespace
}  // namespace kestron::testing
