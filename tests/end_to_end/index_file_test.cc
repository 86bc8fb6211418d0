// The index file end to end: one line per converted file in each type's
// field order, appended across runs, the byte-26 rule, and index-only runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// Checks the exact bytes of the index that the program leaves behind, with each test filling its
// own MemoryHost and running command lines on it through runInMemory. Most tests start from
// addOneOfEach, whose leading digits fix the order in which *.DAT takes the files, so the expected
// lines can be written out in kOneOfEachIndex. Files stay in the host between runs, and the tests
// of appending rely on that. Changing a fixture text or name means changing the expected lines and
// counts with it.
Header header(std::string subject, std::string section, std::string forum) {
  Header h;
  h.subject = std::move(subject);
  h.sectionName = std::move(section);
  h.forumName = std::move(forum);
  return h;
}

// One store file of every type, with distinct texts in every field.
void addOneOfEach(MemoryHost& host) {
  // The header subject "hsubj" must not reach the index: an e-mail line takes section and forum
  // from the header but the subject from the message itself.
  Email email;
  email.header = header("hsubj", "hsect", "hforum");
  email.subject = "Mail subject";
  email.parts = {{0, "mail text", std::nullopt}};
  host.addFile("1MAIL.DAT", buildEmail(email));

  // All three header texts differ from the message's own, which are the ones indexed. The
  // semicolon in the forum name is deliberate: it is written unescaped, so this line has one
  // separator more than the others.
  ForumMessage message;
  message.header = header("hsubj", "hsect", "hforum");
  message.subject = "Forum subject";
  message.sectionName = "Msg section";
  message.forumName = "Msg;forum";
  message.text = "forum text";
  host.addFile("2FORUM.DAT", buildForumMessage(message));

  Thread thread;
  thread.header = header("Thread subject", "Thread section", "Thread forum");
  // Each message answers the one before it, and the first has parent 0. Three messages make the
  // thread's index line end in 3, while it remains a single line.
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    m.parent = n - 1;
    m.text = "t";
    thread.messages.push_back(m);
  }
  host.addFile("3THREAD.DAT", buildThread(thread));

  DisplayArticle article;
  article.header = header("Article subject", "", "Article forum");
  article.text = "article text";
  host.addFile("5ARTICLE.DAT", buildDisplayArticle(article));

  // The two strings stand where other types show section and subject; the header's own section and
  // subject stay out of the index.
  EnsStory story;
  story.header = header("Story subject", "Story section", "Story forum");
  story.firstString = "first";
  story.secondString = "second";
  story.text = "story text";
  host.addFile("6STORY.DAT", buildEnsStory(story));
}

// Field order depends on the type: e-mail puts the section before the forum, while forum messages
// and threads put the forum first. The count is padded with blanks to four characters.
const char kOneOfEachIndex[] =
    "1MAIL.DAT;E-mail message;hsect;hforum;Mail subject;   1\r\n"
    "2FORUM.DAT;Forum message;Msg;forum;Msg section;Forum subject;   1\r\n"
    "3THREAD.DAT;Forum thread;Thread forum;Thread section;Thread subject;   3\r\n"
    "5ARTICLE.DAT;Display article;;Article forum;Article subject;   1\r\n"
    "6STORY.DAT;ENS story;Story forum;first;second;   1\r\n";

TEST(IndexFile, OneLinePerFileInEachTypesFieldOrder) {
  MemoryHost host;
  addOneOfEach(host);
  runInMemory(host, "*.DAT /LINDEX.LST");
  EXPECT_EQ(host.file("INDEX.LST"), kOneOfEachIndex);
  // Each file's document and line were put in place with interrupts held,
  // and none is held after the run.
  EXPECT_EQ(host.interruptHolds, 5);
  EXPECT_EQ(host.interruptsHeld, 0);
}

TEST(IndexFile, IndexOnlyRunWritesTheSameLinesAndNoDocuments) {
  MemoryHost host;
  addOneOfEach(host);
  // An older document under a name the run would otherwise write shows that /X also leaves
  // existing outputs alone, which checking for absent files could not show.
  host.addFile("1MAIL.TXT", "an older document");
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /X /LINDEX.LST"));
  EXPECT_EQ(console,
            "Total files processed: 5   Total messages processed: 7 \r\n"
            "E-mail messages: 1   Total messages: 1 \r\n"
            "Forum messages: 1   Total messages: 1 \r\n"
            "Forum threads: 1   Total messages: 3 \r\n"
            "Display articles: 1   Total messages: 1 \r\n"
            "ENS storys: 1   Total messages: 1 \r\n");
  EXPECT_EQ(host.file("INDEX.LST"), kOneOfEachIndex);
  EXPECT_EQ(host.file("1MAIL.TXT"), "an older document");
  for (const char* name : {"2FORUM.TXT", "3THREAD.TXT", "5ARTICLE.TXT", "6STORY.TXT"}) {
    EXPECT_FALSE(host.hasFile(name)) << name;
  }
}

TEST(IndexFile, IndexOnlyRunWithoutIndexWritesNothingButCounts) {
  MemoryHost host;
  addOneOfEach(host);
  size_t filesBefore = host.files.size();
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /X"));
  // Five files hold 1 + 1 + 3 + 1 + 1 = 7 messages, the thread counting three.
  EXPECT_EQ(console.substr(0, console.find("\r\n")),
            "Total files processed: 5   Total messages processed: 7 ");
  EXPECT_EQ(host.files.size(), filesBefore);
}

TEST(IndexFile, RunsAppendOlderLinesFirst) {
  MemoryHost host;
  addOneOfEach(host);
  runInMemory(host, "1MAIL.DAT /LINDEX.LST");
  runInMemory(host, "6STORY.DAT /LINDEX.LST");
  EXPECT_EQ(host.file("INDEX.LST"),
            "1MAIL.DAT;E-mail message;hsect;hforum;Mail subject;   1\r\n"
            "6STORY.DAT;ENS story;Story forum;first;second;   1\r\n");
}

TEST(IndexFile, AnEndOfFileMarkNearTheEndIsReplaced) {
  struct Case {
    std::string before;
    std::string after;  // what is kept of `before`
  };
  const std::string old = "OLD;line;;;;   1\r\n";
  const Case cases[] = {
      {old + "\x1a", old},
      {old + "\x1a\x1a\x1a", old},
      {old + "\x1a" + "tail", old},
      // A byte 26 inside a complete line is text; only the one behind the
      // last line end marks the end.
      {"OLD;a\x1a"
       "b;;;   1\r\n",
       "OLD;a\x1a"
       "b;;;   1\r\n"},
      {"OLD;a\x1a"
       "b;;;   1\r\n\x1a\x1a",
       "OLD;a\x1a"
       "b;;;   1\r\n"},
      // A last line without its line end gets one before the new line.
      {"OLD\x1a\r\nnext\x1a", "OLD\x1a\r\nnext\r\n"},
      {"OLD\x1a\r\nnext", "OLD\x1a\r\nnext\r\n"},
      {"OLD\n", "OLD\n"},
      {"OLD\r", "OLD\r\r\n"},
      {"\x1a" + std::string(127, 'x'), ""},
      // A mark further back than the last 128 bytes is left alone.
      {"\x1a" + std::string(128, 'x'), "\x1a" + std::string(128, 'x') + "\r\n"},
      {old, old},
      {"", ""},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    addOneOfEach(host);
    host.addFile("INDEX.LST", c.before);
    runInMemory(host, "6STORY.DAT /LINDEX.LST");
    EXPECT_EQ(host.file("INDEX.LST"),
              c.after + "6STORY.DAT;ENS story;Story forum;first;second;   1\r\n")
        << c.before.size();
  }
}

TEST(IndexFile, AnIndexThatGetsNoLineIsLeftUntouched) {
  // A store file named as the index by mistake: its timestamp holds a
  // byte 26 near the end, which must not be cut off when no line is added.
  MemoryHost host;
  addOneOfEach(host);
  const std::string store = host.file("5ARTICLE.DAT");
  // Guards the fixture: without a byte 26 in the store file, the comparison at the end would pass
  // even if marks were cut off too early.
  ASSERT_NE(store.find('\x1a'), std::string::npos);
  EXPECT_EQ(consoleAfterBanner(runInMemory(host, "5ARTICLE.DAT /L5ARTICLE.DAT")),
            "**ERROR** Attempt to process Index File\r\n");
  // The console starts with the banner, so finding the error at exactly its length means nothing
  // was printed in between.
  EXPECT_EQ(runInMemory(host, "MISSING.DAT /L5ARTICLE.DAT").find("**ERROR**"),
            kBanner.size());
  EXPECT_EQ(host.file("5ARTICLE.DAT"), store);
}

TEST(IndexFile, NoLineForMissingRejectedOrDeclinedFiles) {
  MemoryHost host;
  addOneOfEach(host);
  host.addFile("0BAD.DAT", "not a store file at all, but long enough");
  host.addFile("0EMPTY.DAT", "");
  // Only convertible files use up an answer. The two bad files sort first and ask nothing, so y,
  // n, y, n, y falls to 1MAIL, 2FORUM, 3THREAD, 5ARTICLE and 6STORY. If the bad files asked too,
  // the answers would run out before 6STORY and its line would be missing.
  host.standardInput = "y\nn\ny\nn\ny\n";
  runInMemory(host, "*.DAT /A /LINDEX.LST");
  EXPECT_EQ(host.file("INDEX.LST"),
            "1MAIL.DAT;E-mail message;hsect;hforum;Mail subject;   1\r\n"
            "3THREAD.DAT;Forum thread;Thread forum;Thread section;Thread subject;   3\r\n"
            "6STORY.DAT;ENS story;Story forum;first;second;   1\r\n");
  runInMemory(host, "MISSING.DAT /LINDEX2.LST");
  EXPECT_EQ(host.file("INDEX2.LST"), "");
}

TEST(IndexFile, AFailingFileInAWildcardRunLeavesExactlyTheConvertedLines) {
  MemoryHost host;
  addOneOfEach(host);
  host.addFile("INDEX.LST", "EARLIER.DAT;ENS story;a;b;c;   1\r\n");
  host.addFile("2FORUM.DAT", "VIS truncated and broken");  // rejected
  host.unwritable.insert("5ARTICLE.TXT");                  // cannot be created
  runInMemory(host, "*.DAT /LINDEX.LST");
  EXPECT_EQ(host.file("INDEX.LST"),
            "EARLIER.DAT;ENS story;a;b;c;   1\r\n"
            "1MAIL.DAT;E-mail message;hsect;hforum;Mail subject;   1\r\n"
            "3THREAD.DAT;Forum thread;Thread forum;Thread section;Thread subject;   3\r\n"
            "6STORY.DAT;ENS story;Story forum;first;second;   1\r\n");
}

TEST(IndexFile, EmptyTextsGiveSeparatorsInARow) {
  MemoryHost host;
  DisplayArticle article;
  article.text = "x";  // the four empty strings alone make only 30 bytes
  host.addFile("A.DAT", buildDisplayArticle(article));
  // The index name follows /L without a blank, so this one is called "I". Three empty fields still
  // give four separators between the type and the count, which keeps the columns in place.
  runInMemory(host, "A.DAT /LI");
  EXPECT_EQ(host.file("I"), "A.DAT;Display article;;;;   1\r\n");
}

}  // namespace
}  // namespace kestron::testing

namespace kestron::testing {
namespace {

// A file name may hold a CR or an LF: the index shows each as "?", so that
// the file's record stays one line, for a single item as for a thread.
TEST(IndexFile, ALineEndInAFileNameIsWrittenAsAQuestionMark) {
  MemoryHost host;
  addOneOfEach(host);
  host.addFile("1\nMAIL.DAT", host.files["1MAIL.DAT"]);
  host.addFile("3THREAD\r.DAT", host.files["3THREAD.DAT"]);
  runInMemory(host, "*.DAT /X /LIDX");
  std::vector<std::string> lines;
  const std::string& index = host.files["IDX"];
  for (size_t start = 0; start < index.size();) {
    size_t end = index.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << index;
    lines.push_back(index.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(lines.size(), 7u) << index;
  for (const char* line :
       {"1?MAIL.DAT;E-mail message;hsect;hforum;Mail subject;   1",
        "3THREAD?.DAT;Forum thread;Thread forum;Thread section;Thread subject;   3"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << index;
  }
}

}  // namespace
}  // namespace kestron::testing
