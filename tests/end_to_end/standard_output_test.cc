// "-" as the output name: the documents go to standard output one after
// the other, the console lines to standard error, and the index, the checks
// and the exit status are those of the same run into files. Each case is
// set beside that run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "large_thread.h"
#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

struct Item {
  std::string input;
  std::string bytes;
};

// A thread of `messages` messages of about `bytes` each.
std::string thread(int messages, size_t bytes) {
  Header header;
  header.forumName = "Forum";
  header.sectionName = "Sect";
  header.subject = "Subj";
  return largeThread(header, messages, bytes);
}

// One store file of each type, in the order a wildcard run takes them.
std::vector<Item> oneOfEach() {
  Header header;
  header.subject = "Subj";
  Email email;
  email.header = header;
  email.subject = "Mail subject";
  email.to = {{"Ann", "A1"}};
  email.parts = {{0, "mail text", std::nullopt}};
  ForumMessage message;
  message.header = header;
  message.subject = "Forum subject";
  message.text = "forum text";
  DisplayArticle article;
  article.header = header;
  article.text = "article text";
  EnsStory story;
  story.header = header;
  story.firstString = "first";
  story.text = "story text";
  return {
      {"1MAIL.DAT", buildEmail(email)},
      {"2FORUM.DAT", buildForumMessage(message)},
      {"3THREAD.DAT", thread(4, 300)},
      {"5ARTICLE.DAT", buildDisplayArticle(article)},
      {"6STORY.DAT", buildEnsStory(story)},
  };
}

std::string outputOf(const std::string& input) {
  return input.substr(0, input.find('.')) + ".TXT";
}

// The run into files: its console, its documents joined in the run's
// order, its index.
struct FileRun {
  int status = 0;
  std::string console;
  std::string documents;
  std::string index;
};

FileRun runIntoFiles(const std::vector<Item>& items, const std::string& tail) {
  MemoryHost host;
  for (const Item& item : items) host.addFile(item.input, item.bytes);
  StreamedRun run = runStreamed(host, tail);
  EXPECT_EQ(run.standardError, "") << tail;
  FileRun result{run.status, run.standardOutput, "", host.file("IDX")};
  for (const Item& item : items) result.documents += host.file(outputOf(item.input));
  return result;
}

// The same console with "-" named as every output file.
std::string namingStandardOutput(std::string console, const std::vector<Item>& items) {
  for (const Item& item : items) {
    std::string named = "output file = " + outputOf(item.input);
    size_t at = console.find(named);
    if (at != std::string::npos) console.replace(at, named.size(), "output file = -");
  }
  return console;
}

struct StreamHost {
  MemoryHost host;
  explicit StreamHost(const std::vector<Item>& items) {
    for (const Item& item : items) host.addFile(item.input, item.bytes);
  }
  // Nothing but the inputs and the index stands on the disk.
  bool onlyInputsAndIndex(const std::vector<Item>& items) const {
    size_t expected = items.size() + (host.hasFile("IDX") ? 1 : 0);
    return host.files.size() == expected;
  }
};

TEST(StandardOutput, DocumentsFollowEachOtherThereAndTheConsoleGoesToStandardError) {
  const std::vector<Item> items = oneOfEach();
  struct Case {
    std::string intoFiles;
    std::string toStandardOutput;
  };
  const Case cases[] = {
      {"*.DAT /LIDX /D /T", "*.DAT - /LIDX /D /T"},
      {"*.DAT /C0 /U /LIDX", "/C0 *.DAT /U - /LIDX"},
      {"3THREAD.DAT /TO /LIDX", "3THREAD.DAT - /TO /LIDX"},
      {"6STORY.DAT", "6story.dat -"},
  };
  for (const Case& c : cases) {
    FileRun expected = runIntoFiles(items, c.intoFiles);
    StreamHost s(items);
    StreamedRun run = runStreamed(s.host, c.toStandardOutput);
    EXPECT_EQ(run.status, expected.status) << c.toStandardOutput;
    EXPECT_EQ(run.standardOutput, expected.documents) << c.toStandardOutput;
    EXPECT_EQ(run.standardError, namingStandardOutput(expected.console, items))
        << c.toStandardOutput;
    EXPECT_EQ(s.host.file("IDX"), expected.index) << c.toStandardOutput;
    EXPECT_TRUE(s.onlyInputsAndIndex(items)) << c.toStandardOutput;
  }
}

TEST(StandardOutput, FilesRefusedOrFailingSendNothingThere) {
  std::vector<Item> items = oneOfEach();
  items.insert(items.begin() + 1, {"1NOTSTORE.DAT", "VIS but not a store file"});
  items.push_back({"7EMPTY.DAT", ""});
  FileRun expected = runIntoFiles(items, "*.DAT /LIDX");
  StreamHost s(items);
  StreamedRun run = runStreamed(s.host, "*.DAT - /LIDX");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(expected.status, 1);
  EXPECT_EQ(run.standardOutput, expected.documents);
  EXPECT_EQ(run.standardError, namingStandardOutput(expected.console, items));
  EXPECT_EQ(s.host.file("IDX"), expected.index);
}

TEST(StandardOutput, AnIndexOnlyRunWritesNothingThere) {
  const std::vector<Item> items = oneOfEach();
  FileRun expected = runIntoFiles(items, "*.DAT /X /LIDX");
  StreamHost s(items);
  StreamedRun run = runStreamed(s.host, "*.DAT - /X /LIDX");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, expected.console);
  EXPECT_EQ(s.host.file("IDX"), expected.index);
}

TEST(StandardOutput, DashAsTheInputIsRefused) {
  for (const char* tail : {"-", "- OUT.TXT", "/LIDX - 1MAIL.DAT"}) {
    StreamHost s(oneOfEach());
    StreamedRun run = runStreamed(s.host, tail);
    EXPECT_EQ(run.status, 1) << tail;
    EXPECT_EQ(run.standardOutput, "") << tail;
    EXPECT_EQ(run.standardError,
              std::string(kBanner) +
                  "**ERROR** \"-\" is standard output, not an input; name a "
                  "file - as ./-\r\n")
        << tail;
    EXPECT_TRUE(s.onlyInputsAndIndex(oneOfEach())) << tail;
    EXPECT_FALSE(s.host.hasFile("IDX")) << tail;
  }
}

// The index lines of `index` that name one of `inputs`.
std::string linesOf(const std::string& index, const std::vector<std::string>& inputs) {
  std::string kept;
  for (size_t start = 0; start < index.size();) {
    size_t end = index.find('\n', start) + 1;
    std::string line = index.substr(start, end - start);
    for (const std::string& input : inputs) {
      if (line.rfind(input + ";", 0) == 0) kept += line;
    }
    start = end;
  }
  return kept;
}

TEST(StandardOutput, AClosedStandardOutputFailsTheDocumentThatMetItAndEveryLaterOne) {
  const std::vector<Item> items = oneOfEach();
  FileRun expected = runIntoFiles(items, "*.DAT /LIDX");
  MemoryHost one;
  one.addFile(items[0].input, items[0].bytes);
  runStreamed(one, items[0].input + " - /LIDX");
  const int64_t first = static_cast<int64_t>(one.consoleOutput.size());
  struct Case {
    int64_t limit;
    size_t whole;  // documents standard output took whole
  };
  // Behind the first document exactly, one byte into the second, nothing.
  for (const Case& c : {Case{first, 1}, Case{first + 1, 1}, Case{0, 0}}) {
    StreamHost s(items);
    s.host.consoleLimit = c.limit;
    StreamedRun run = runStreamed(s.host, "*.DAT - /LIDX");
    EXPECT_EQ(run.status, 1) << c.limit;
    EXPECT_EQ(run.standardOutput,
              expected.documents.substr(0, static_cast<size_t>(c.limit)));
    std::vector<std::string> written;
    for (size_t i = 0; i < c.whole; ++i) written.push_back(items[i].input);
    EXPECT_EQ(s.host.file("IDX"), linesOf(expected.index, written)) << c.limit;
    // Every later file is named in its error line; the thread's count line
    // is not shown, since its document is refused before it starts.
    std::string console = run.standardError;
    for (size_t i = c.whole; i < items.size(); ++i) {
      std::string error = "**ERROR** Cannot write " + items[i].input +
                          " to standard output: Broken pipe\r\n";
      EXPECT_NE(console.find(error), std::string::npos) << items[i].input << c.limit;
    }
    EXPECT_EQ(console.find("Total messages: 4"), std::string::npos) << c.limit;
    EXPECT_NE(console.find("Total files processed: " + std::to_string(c.whole) + " "),
              std::string::npos)
        << console;
  }
}

std::string readError(const std::string& name) {
  return "**ERROR** Cannot read input file " + name + ": Input/output error\r\n";
}

TEST(StandardOutput, ASingleItemThatCannotBeReadWholeSendsNothing) {
  std::vector<Item> items = oneOfEach();
  items.erase(items.begin() + 2);  // the thread
  // A document larger than the writer holds before it hands bytes on.
  DisplayArticle large;
  for (int word = 0; large.text.size() < 65000; ++word) {
    large.text += "word" + std::to_string(word) + " ";
  }
  items.push_back({"8LARGE.DAT", buildDisplayArticle(large)});
  for (const Item& item : items) {
    StreamHost sound(items);
    StreamedRun whole = runStreamed(sound.host, item.input + " - /LIDX");
    const std::string identification = whole.standardError;
    for (int64_t last : {int64_t{1}, int64_t{0}}) {
      StreamHost failing(items);
      FileFaults& faults = failing.host.faults[item.input];
      std::string error;
      if (last == 1) {
        faults.readErrorAt = static_cast<int64_t>(item.bytes.size()) - 1;
        error = readError(item.input);
      } else {
        faults.sizeChangesTo = static_cast<int64_t>(item.bytes.size()) + 1;
        error = "**ERROR** Input file " + item.input +
                " changed while it was read; it is not converted\r\n";
      }
      StreamedRun run = runStreamed(failing.host, item.input + " - /LIDX");
      EXPECT_EQ(run.status, 1) << item.input;
      EXPECT_EQ(run.standardOutput, "") << item.input;
      EXPECT_EQ(run.standardError, identification + error) << item.input;
      EXPECT_EQ(failing.host.file("IDX"), "") << item.input;
    }
  }
}

TEST(StandardOutput, AThreadThatFailsWhileItIsWrittenIsSaidToBeCutShort) {
  // About 10 KB a message: the writer hands its first bytes on long before
  // the last message is read.
  const std::string big = thread(30, 10000);
  StreamHost sound({{"BIG.DAT", big}});
  StreamedRun whole = runStreamed(sound.host, "BIG.DAT - /LIDX");
  ASSERT_EQ(whole.status, 0);
  StreamHost failing({{"BIG.DAT", big}});
  failing.host.faults["BIG.DAT"].readErrorAt = static_cast<int64_t>(big.size()) - 100;
  StreamedRun run = runStreamed(failing.host, "BIG.DAT - /LIDX");
  EXPECT_EQ(run.status, 1);
  ASSERT_FALSE(run.standardOutput.empty());
  EXPECT_LT(run.standardOutput.size(), whole.standardOutput.size());
  EXPECT_EQ(whole.standardOutput.substr(0, run.standardOutput.size()),
            run.standardOutput);
  EXPECT_EQ(run.standardError,
            whole.standardError + readError("BIG.DAT") +
                "**ERROR** Standard output holds only part of BIG.DAT\r\n");
  EXPECT_EQ(failing.host.file("IDX"), "");
  // A small thread is still in the writer's hands when the error shows.
  const std::string small = thread(3, 100);
  StreamHost quick({{"SMALL.DAT", small}});
  quick.host.faults["SMALL.DAT"].readErrorAt = static_cast<int64_t>(small.size()) - 10;
  StreamedRun early = runStreamed(quick.host, "SMALL.DAT - /LIDX");
  EXPECT_EQ(early.status, 1);
  EXPECT_EQ(early.standardOutput, "");
  EXPECT_EQ(early.standardError.find("Standard output holds"), std::string::npos);
}

}  // namespace
}  // namespace kestron::testing

namespace kestron::testing {
namespace {

TEST(StandardOutput, MailThereIsTheMboxAMailboxWouldHold) {
  const std::vector<Item> items = oneOfEach();
  MemoryHost boxHost;
  for (const Item& item : items) boxHost.addFile(item.input, item.bytes);
  StreamedRun intoBox = runStreamed(boxHost, "*.DAT /MBOX /LIDX");
  StreamHost s(items);
  StreamedRun run = runStreamed(s.host, "*.DAT - /M /LIDX");
  EXPECT_EQ(run.status, intoBox.status);
  EXPECT_EQ(run.standardOutput, boxHost.file("BOX"));
  std::string console = intoBox.standardOutput;
  for (size_t at = console.find("output file = BOX"); at != std::string::npos;
       at = console.find("output file = BOX", at)) {
    console.replace(at, 17, "output file = -");
  }
  EXPECT_EQ(run.standardError, console);
  EXPECT_EQ(s.host.file("IDX"), boxHost.file("IDX"));
  EXPECT_TRUE(s.onlyInputsAndIndex(items));
}

}  // namespace
}  // namespace kestron::testing
