// Damaged single items and mail of damaged files, converted by the whole
// program: an e-mail whose texts the file ends inside, one with a negative
// recipient count or part size, a forum message, a display article and an
// ENS story cut short. Each is named with where the damage was met; with
// /R a text the file ends inside is followed by a line telling how many of
// its bytes are missing, and mail tells the same in an X-Kestron-Damaged
// field, as it tells the bytes skipped in a thread. An index-only run
// reads a single item only up to its index line and names nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

Email twoPartEmail() {
  Email email;
  email.header.updated = stamp(0, 0, 12, 7, 4, 1996);
  email.subject = "Hello";
  email.senderName = "Ann Lee";
  email.senderAddress = "A100";
  email.to = {{"Bob", "MARK"}};
  email.parts = {{0, "First part.", std::nullopt},
                 {0, "Second part text.", std::nullopt}};
  return email;
}

const std::string kEmailLines =
    crlfLines({"E-mail message   Subject: Hello", "From: Ann Lee                A100",
               "To:   Bob                    MARK", ""});

std::string consoleOf(MemoryHost& host, const std::string& tail) {
  return consoleAfterBanner(runInMemory(host, tail));
}

std::string emailConsole(const std::string& damage) {
  return crlfLines({"E-mail message;  input file = MAIL.DAT   output file = MAIL.TXT",
                    "Last updated: 04/07/96"}) +
         damage;
}

TEST(DamagedItem, AnEmailWhoseTextsTheFileEndsInside) {
  std::string bytes = buildEmail(twoPartEmail());
  bytes.resize(bytes.size() - 5);
  const std::string end = std::to_string(bytes.size());
  const std::string damage = "**ERROR** MAIL.DAT is damaged at byte " + end +
                             " (the file ends inside a text); \r\nconverted as far as it "
                             "could be read\r\n";
  MemoryHost host;
  host.addFile("MAIL.DAT", bytes);
  EXPECT_EQ(consoleOf(host, "MAIL.DAT"), emailConsole(damage));
  EXPECT_EQ(host.file("MAIL.TXT"),
            kEmailLines + crlfLines({"First part.", "Second part"}));
  EXPECT_EQ(consoleOf(host, "MAIL.DAT /R"), emailConsole(damage));
  EXPECT_EQ(
      host.file("MAIL.TXT"),
      kEmailLines + crlfLines({"First part.", "Second part",
                               "[5 bytes missing: the file ends inside this text]"}));
  // Mail: the body as read, and the missing bytes told in a field.
  consoleOf(host, "MAIL.DAT /R /M");
  const std::string mail = host.file("MAIL.EML");
  EXPECT_NE(mail.find("\r\nX-Kestron-Damaged: 5 bytes missing: the file ends inside this "
                      "text\r\n"),
            std::string::npos);
  consoleOf(host, "MAIL.DAT /M");
  EXPECT_EQ(host.file("MAIL.EML").find("X-Kestron-Damaged"), std::string::npos);
}

TEST(DamagedItem, AnEmailWithANegativeCountOrPartSize) {
  // The further To count, behind the first To entry's unused value and
  // the 16-bit value that follows the first list.
  std::string bytes = buildEmail(twoPartEmail());
  const size_t count = bytes.find("MARK") + 4 + 4 + 2;
  bytes[count + 1] = '\x80';
  MemoryHost host;
  host.addFile("MAIL.DAT", bytes);
  EXPECT_EQ(
      consoleOf(host, "MAIL.DAT"),
      emailConsole("**ERROR** MAIL.DAT is damaged at byte " + std::to_string(count) +
                   " (a negative recipient count); \r\nconverted as far as it could "
                   "be read\r\n"));
  EXPECT_EQ(host.file("MAIL.TXT"),
            kEmailLines + crlfLines({"First part.", "Second part text."}));

  Email email = twoPartEmail();
  email.parts[0].sizeOverride = -3;
  MemoryHost other;
  std::string withSize = buildEmail(email);
  other.addFile("MAIL.DAT", withSize);
  const std::string console = consoleOf(other, "MAIL.DAT /R");
  EXPECT_NE(console.find("(a negative part size); "), std::string::npos) << console;
}

TEST(DamagedItem, TheOtherItemsCutShort) {
  ForumMessage message;
  message.subject = "Roses";
  message.senderName = "Ann";
  message.text = "A forum message text.";
  std::string forum = buildForumMessage(message);
  forum.resize(forum.size() - 6);
  DisplayArticle article;
  article.header.subject = "News";
  article.text = "An article text.";
  std::string display = buildDisplayArticle(article);
  display.resize(display.size() - 7);
  EnsStory story;
  story.header.subject = "Storm";
  story.firstString = "Weather";
  story.text = "Wind.";
  std::string ens = buildEnsStory(story);
  // Cut inside the story's strings, before its text length.
  ens.resize(ens.size() - 5 - 4 - 4 - 3);
  struct Case {
    const char* name;
    std::string bytes;
    std::string words;
    std::string note;
  };
  for (const Case& c :
       std::vector<Case>{{"FORUM.DAT", forum, "(the file ends inside a text)",
                          "[6 bytes missing: the file ends inside this text]\r\n"},
                         {"ARTICLE.DAT", display, "(the file ends inside a text)",
                          "[7 bytes missing: the file ends inside this text]\r\n"},
                         {"STORY.DAT", ens, "(the file ends inside the fields)", ""}}) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.addFile(c.name, c.bytes);
    const std::string line = std::string("**ERROR** ") + c.name + " is damaged at byte " +
                             std::to_string(c.bytes.size()) + " ";
    std::string console = consoleOf(host, c.name);
    EXPECT_NE(console.find(line), std::string::npos) << console;
    EXPECT_NE(console.find(c.words), std::string::npos) << console;
    const std::string output =
        std::string(c.name).substr(0, std::string(c.name).find('.')) + ".TXT";
    const std::string plain = host.file(output);
    consoleOf(host, std::string(c.name) + " /R");
    EXPECT_EQ(host.file(output), plain + c.note);
    // Up to its index line the item is whole: /X names nothing.
    EXPECT_EQ(consoleOf(host, std::string(c.name) + " /X /LIDX"), "");
  }
}

// A thread recovered into an mbox: the message the skipped bytes follow
// tells them in a field; the others are as a sound thread's.
TEST(DamagedItem, AThreadRecoveredAsMail) {
  Thread thread;
  thread.header.forumName = "Gardening";
  thread.header.sectionName = "Roses";
  thread.header.subject = "Pruning";
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    m.fromName = "Writer";
    m.fromAddress = "W";
    m.toName = "All";
    m.text = "Message " + std::to_string(n);
    thread.messages.push_back(m);
  }
  std::string bytes = buildThread(thread);
  // The second record's header length: the records are 36 + 10 bytes of
  // strings, 2 + 9 of text each.
  const size_t second = bytes.size() - 2 * (36 + 10 + 2 + 9);
  bytes[second] = 0;
  MemoryHost host;
  host.addFile("THREAD.DAT", bytes);
  consoleOf(host, "THREAD.DAT /M /R");
  const std::string mail = host.file("THREAD.MBX");
  const size_t field = mail.find("X-Kestron-Damaged: 57 damaged bytes skipped at byte " +
                                 std::to_string(second) + "\n");
  ASSERT_NE(field, std::string::npos) << mail;
  // On the first message, which the bytes follow, and on no other.
  EXPECT_LT(field, mail.find("X-Kestron-Number: 1\n") + 200);
  EXPECT_EQ(mail.find("X-Kestron-Damaged", field + 1), std::string::npos);
  EXPECT_EQ(mail.find("X-Kestron-Number: 2\n"), std::string::npos);
  EXPECT_NE(mail.find("X-Kestron-Number: 3\n"), std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
