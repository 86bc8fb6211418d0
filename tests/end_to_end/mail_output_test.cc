// Mail output end to end: /M writes an .EML message per single item and an
// mbox .MBX per thread, byte for byte; /Mname appends every item's messages
// to one mbox as whole records, taken back when they cannot be stored,
// and never into a store file, an input or the index.
#include <gtest/gtest.h>

#include <string>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// The thread of the worked example: two messages, the second a private
// reply to the first.
std::string pruningThread() {
  Thread thread;
  thread.header.subject = "Pruning";
  thread.header.sectionName = "Roses";
  thread.header.forumName = "Gardening";
  thread.header.updated = stamp(0, 0, 9, 6, 3, 1996);
  ThreadMessage first;
  first.number = 501;
  first.posted = stamp(10, 12, 19, 5, 3, 1996);
  first.fromName = "Ann Lee";
  first.fromAddress = "A100";
  first.toName = "All";
  first.text = "When is the right time to prune climbing roses?";
  ThreadMessage reply;
  reply.number = 502;
  reply.parent = 501;
  reply.posted = stamp(48, 3, 8, 6, 3, 1996);
  reply.fromName = "Bob Roe";
  reply.fromAddress = "B200";
  reply.toName = "Ann Lee";
  reply.toAddress = "A100";
  reply.flags = 4;
  reply.text = "Late winter.\nFrom the base.";
  thread.messages = {first, reply};
  return buildThread(thread);
}

const char kPruningMailbox[] =
    "From A100@kestron.invalid Tue Mar  5 19:12:10 1996\n"
    "From: Ann Lee <A100@kestron.invalid>\n"
    "To: All:;\n"
    "Subject: Pruning\n"
    "Date: Tue, 05 Mar 1996 19:12:10 -0000\n"
    "Message-ID: <501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>\n"
    "References: <thread.73bdb9e55fd855857ade682af2c735c3@kestron.invalid>\n"
    "X-Kestron-Item: Forum thread\n"
    "X-Kestron-Forum: Gardening\n"
    "X-Kestron-Section: Roses\n"
    "X-Kestron-Number: 501\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "When is the right time to prune climbing roses?\n"
    "\n"
    "From B200@kestron.invalid Wed Mar  6 08:03:48 1996\n"
    "From: Bob Roe <B200@kestron.invalid>\n"
    "To: Ann Lee <A100@kestron.invalid>\n"
    "Subject: Pruning\n"
    "Date: Wed, 06 Mar 1996 08:03:48 -0000\n"
    "Message-ID: <502.2378d2d11b7a38a7d801692c0696bfa9@kestron.invalid>\n"
    "In-Reply-To: <501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>\n"
    "References: <thread.73bdb9e55fd855857ade682af2c735c3@kestron.invalid>\n"
    " <501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>\n"
    "X-Kestron-Item: Forum thread\n"
    "X-Kestron-Forum: Gardening\n"
    "X-Kestron-Section: Roses\n"
    "X-Kestron-Number: 502\n"
    "X-Kestron-Reply-To: 501\n"
    "X-Kestron-Private: yes\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\n"
    "Content-Transfer-Encoding: 8bit\n"
    "\n"
    "Late winter.\n"
    " From the base.\n"
    "\n";

std::string helloEmail() {
  Email mail;
  mail.header.updated = stamp(12, 40, 9, 4, 3, 1996);
  mail.header.subject = "Hello";
  mail.date = stamp(5, 31, 9, 4, 3, 1996);
  mail.subject = "Hello";
  mail.senderName = "Ann Lee";
  mail.senderAddress = "A100";
  mail.to = {{"Bob", "B200"}};
  mail.cc = {{"Cy", "C300"}};
  mail.bc = {{"Lee, Ann", "76543,210"}};
  mail.parts = {MailPart{0, "Hi Bob,\n\nThe roses are in.", std::nullopt},
                MailPart{3, "not written", std::nullopt},
                MailPart{5, "A second part.", std::nullopt}};
  return buildEmail(mail);
}

const char kHelloMessage[] =
    "From: Ann Lee <A100@kestron.invalid>\r\n"
    "To: Bob <B200@kestron.invalid>\r\n"
    "Cc: Cy <C300@kestron.invalid>\r\n"
    "Bcc: \"Lee, Ann\" <76543=2C210@kestron.invalid>\r\n"
    "Subject: Hello\r\n"
    "Date: Mon, 04 Mar 1996 09:31:05 -0000\r\n"
    "Message-ID: <item.109550c9f7344620552516856b78f23f@kestron.invalid>\r\n"
    "X-Kestron-Item: E-mail message\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed;\r\n"
    " boundary=\"=_kestron_part_boundary\"\r\n"
    "\r\n"
    "--=_kestron_part_boundary\r\n"
    "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "\r\n"
    "Hi Bob,\r\n"
    "\r\n"
    "The roses are in.\r\n"
    "--=_kestron_part_boundary\r\n"
    "Content-Type: text/plain; charset=utf-8; format=flowed; delsp=yes\r\n"
    "Content-Transfer-Encoding: 8bit\r\n"
    "\r\n"
    "A second part.\r\n"
    "--=_kestron_part_boundary--\r\n";

TEST(MailOutput, AThreadBecomesAnMboxOfItsMessages) {
  MemoryHost host;
  host.addFile("THREAD.DAT", pruningThread());
  std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /M"));
  EXPECT_EQ(console,
            crlfLines({
                "Forum thread;  input file = THREAD.DAT   output file = THREAD.MBX",
                "Gardening Forum   Section: Roses   Subject: Pruning",
                "Last updated: 03/06/96",
                "Total messages: 2 ",
            }));
  EXPECT_EQ(host.files["THREAD.MBX"], kPruningMailbox);
  EXPECT_EQ(host.files.count("THREAD.TXT"), 0u);
}

// A message has its ID wherever it was saved: the reply saved again
// without its parent, and saved alone as a forum message, keeps its ID
// and still names the parent's, so a mail reader joins the saves.
TEST(MailOutput, AMessageKeepsItsIdAndItsParentsInEverySave) {
  Thread thread;
  thread.header.subject = "Pruning";
  thread.header.sectionName = "Roses";
  thread.header.forumName = "Gardening";
  ThreadMessage reply;
  reply.number = 502;
  reply.parent = 501;
  reply.fromName = "Bob Roe";
  reply.text = "Late winter.";
  thread.messages = {reply};
  ForumMessage alone;
  alone.subject = "Pruning";
  alone.forumName = "Gardening";
  alone.sectionName = "Roses";
  alone.messageNumber = 502;
  alone.parentNumber = 501;
  alone.text = "Late winter.";
  MemoryHost host;
  host.addFile("FULL.DAT", pruningThread());
  host.addFile("LATER.DAT", buildThread(thread));
  host.addFile("ALONE.DAT", buildForumMessage(alone));
  runInMemory(host, "*.DAT /M");
  const std::string ids =
      "Message-ID: <502.2378d2d11b7a38a7d801692c0696bfa9@kestron.invalid>\n"
      "In-Reply-To: <501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>\n"
      "References: <thread.73bdb9e55fd855857ade682af2c735c3@kestron.invalid>\n"
      " <501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>\n";
  EXPECT_NE(host.files["FULL.MBX"].find(ids), std::string::npos);
  EXPECT_NE(host.files["LATER.MBX"].find(ids), std::string::npos)
      << host.files["LATER.MBX"];
  std::string message = host.files["ALONE.EML"];
  std::erase(message, '\r');
  EXPECT_NE(message.find(ids), std::string::npos) << message;
}

TEST(MailOutput, AnEmailBecomesOneMessageWithAPartPerWrittenText) {
  MemoryHost host;
  host.addFile("MAIL.DAT", helloEmail());
  runInMemory(host, "MAIL.DAT /M");
  EXPECT_EQ(host.files["MAIL.EML"], kHelloMessage);
}

TEST(MailOutput, OutputNamesAndPatternsWorkAsForDocuments) {
  MemoryHost host;
  host.addFile("MAIL.DAT", helloEmail());
  host.addFile("THREAD.DAT", pruningThread());
  runInMemory(host, "*.DAT /M");
  EXPECT_EQ(host.files["MAIL.EML"], kHelloMessage);
  EXPECT_EQ(host.files["THREAD.MBX"], kPruningMailbox);
  runInMemory(host, "*.DAT OUT_*.MAIL /M");
  EXPECT_EQ(host.files["OUT_MAIL.MAIL"], kHelloMessage);
  EXPECT_EQ(host.files["OUT_THREAD.MAIL"], kPruningMailbox);
  runInMemory(host, "THREAD.DAT NAMED.BOX /M");
  EXPECT_EQ(host.files["NAMED.BOX"], kPruningMailbox);
}

TEST(MailOutput, IndexOnlyRunsWriteNoMail) {
  MemoryHost host;
  host.addFile("THREAD.DAT", pruningThread());
  runInMemory(host, "THREAD.DAT /M /X /LIDX");
  runInMemory(host, "THREAD.DAT /MBOX /X /LIDX");
  EXPECT_EQ(host.files.count("THREAD.MBX"), 0u);
  EXPECT_EQ(host.files.count("BOX"), 0u);
  EXPECT_EQ(host.files["IDX"],
            "THREAD.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n"
            "THREAD.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n");
}

TEST(Mailbox, EveryItemsMessagesAreAppendedBehindWhatTheMailboxHeld) {
  MemoryHost host;
  host.addFile("MAIL.DAT", helloEmail());
  host.addFile("THREAD.DAT", pruningThread());
  host.addFile("BOX", "From x Thu Jan  1 00:00:00 1970\nSubject: old\n\nno line end");
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /MBOX /LIDX"));
  EXPECT_NE(
      console.find("E-mail message;  input file = MAIL.DAT   output file = BOX\r\n"),
      std::string::npos);
  std::string message = kHelloMessage;
  for (size_t at = message.find("\r\n"); at != std::string::npos;
       at = message.find("\r\n", at)) {
    message.erase(at, 1);
  }
  EXPECT_EQ(host.files["BOX"],
            "From x Thu Jan  1 00:00:00 1970\nSubject: old\n\nno line end\n\n"
            "From A100@kestron.invalid Mon Mar  4 09:31:05 1996\n" +
                message + "\n" + kPruningMailbox);
  EXPECT_EQ(host.files.count("MAIL.EML"), 0u);
  EXPECT_EQ(host.files["IDX"],
            "MAIL.DAT;E-mail message;;;Hello;   1\r\n"
            "THREAD.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n");
}

TEST(Mailbox, IsNeverAStoreFileAnInputOrTheIndex) {
  struct Case {
    const char* tail;
    const char* error;
  };
  const Case cases[] = {
      {"THREAD.DAT /MIDX /LIDX",
       "**ERROR** Mailbox file IDX is the index file; it is not used"},
      {"THREAD.DAT /MOTHER.DAT",
       "**ERROR** Mailbox file OTHER.DAT is a message store file; it is not used"},
      {"THREAD.DAT /MTHREAD.DAT",
       "**ERROR** Input and output filenames identical; cannot process THREAD.DAT"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("THREAD.DAT", pruningThread());
    host.addFile("OTHER.DAT", pruningThread());
    host.addFile("IDX", "old\r\n");
    std::string console = consoleAfterBanner(runInMemory(host, c.tail));
    EXPECT_NE(console.find(std::string(c.error) + "\r\n"), std::string::npos)
        << c.tail << "\n"
        << console;
    EXPECT_EQ(host.files["THREAD.DAT"], pruningThread()) << c.tail;
    EXPECT_EQ(host.files["OTHER.DAT"], pruningThread()) << c.tail;
    EXPECT_EQ(host.files["IDX"], "old\r\n") << c.tail;
  }
}

TEST(Mailbox, AnItemThatCannotBeStoredWholeLeavesTheMailboxAsItWas) {
  MemoryHost host;
  host.addFile("MAIL.DAT", helloEmail());
  host.addFile("THREAD.DAT", pruningThread());
  host.addFile("BOX", "");
  // Room for the e-mail's message but not for the thread's two.
  host.faults["BOX"].writeLimit = 1200;
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /MBOX /LIDX"));
  EXPECT_NE(console.find("**ERROR** THREAD.DAT not converted: mailbox file BOX: No "
                         "space left on device\r\n"),
            std::string::npos)
      << console;
  EXPECT_TRUE(host.files["BOX"].starts_with("From A100@kestron.invalid Mon Mar  4"));
  EXPECT_EQ(host.files["BOX"].find("Pruning"), std::string::npos);
  EXPECT_EQ(host.files["IDX"], "MAIL.DAT;E-mail message;;;Hello;   1\r\n");
  EXPECT_NE(console.find("Total files processed: 1   Total messages processed: 1 \r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kestron::testing

namespace kestron::testing {
namespace {

TEST(Mailbox, MessagesWhoseIndexLineCannotBeStoredAreTakenBack) {
  MemoryHost host;
  host.addFile("THREAD.DAT", pruningThread());
  host.addFile("BOX", "From x Thu Jan  1 00:00:00 1970\n\nold\n");
  host.addFile("IDX", "");
  host.faults["IDX"].writeLimit = 10;
  std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX /LIDX"));
  EXPECT_NE(console.find("**ERROR** THREAD.DAT not converted: index file IDX"),
            std::string::npos)
      << console;
  EXPECT_EQ(host.files["BOX"], "From x Thu Jan  1 00:00:00 1970\n\nold\n");
  EXPECT_EQ(host.files["IDX"], "");
}

}  // namespace
}  // namespace kestron::testing
