// The mailbox of /Mname as other programs and earlier runs leave it: a
// file that is no mbox is refused; a record an earlier run left cut short
// (it was killed, or the power failed, while it appended) is cut off by
// the next run, which says so, unless other messages follow it; a record
// that cannot be taken back is named; a mailbox locked by another program
// all along refuses the item; a run that appends nothing creates nothing.
#include <gtest/gtest.h>

#include <string>

#include "output/appended_record.h"
#include "output/record_check.h"
#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

std::string shortThread() {
  Thread thread;
  thread.header.subject = "Cut";
  thread.header.sectionName = "Section";
  thread.header.forumName = "Forum";
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    m.parent = n - 1;
    m.fromName = "Writer";
    m.fromAddress = "W1";
    m.text = "Message " + std::to_string(n) + " of the thread.";
    thread.messages.push_back(m);
  }
  return buildThread(thread);
}

const std::string kOldMessage =
    "From old@example.com Thu Jan  1 00:00:00 1970\nSubject: old\n\nold text\n\n";
const std::string kNote = ".BOX.kestron-append";

// The thread's record as a run into an empty mailbox writes it.
std::string threadRecord() {
  MemoryHost host;
  host.addFile("THREAD.DAT", shortThread());
  runInMemory(host, "THREAD.DAT /MBOX");
  return host.files["BOX"];
}

uint64_t checkOf(std::string_view bytes) {
  RecordCheck check;
  check.add(bytes);
  return check.value();
}

// A mailbox holding the old message and, behind it, the first `kept`
// bytes of a record an earlier run was appending when it ended, with the
// note that run wrote before it began.
void leaveCutRecord(MemoryHost& host, const std::string& record, size_t kept) {
  host.addFile("BOX", kOldMessage + record.substr(0, kept));
  auto start = static_cast<int64_t>(kOldMessage.size());
  host.addFile(kNote,
               appendNote(start, start, start + static_cast<int64_t>(record.size()),
                          checkOf(record), checkOf(kOldMessage)));
}

TEST(MailboxSafety, ARecordAnEarlierRunLeftCutShortIsCutOffAndTold) {
  const std::string record = threadRecord();
  for (size_t kept : {size_t{1}, record.size() / 2, record.size() - 1}) {
    MemoryHost host;
    host.addFile("THREAD.DAT", shortThread());
    leaveCutRecord(host, record, kept);
    std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX"));
    EXPECT_NE(console.find("Mailbox BOX ended in messages an earlier run left cut "
                           "short; they are cut off\r\n"),
              std::string::npos)
        << kept << "\n"
        << console;
    EXPECT_EQ(host.files["BOX"], kOldMessage + record) << kept;
    EXPECT_FALSE(host.hasFile(kNote)) << kept;
  }
}

// A record that reached the mailbox whole stays; one that other messages
// follow stays too, and is told as an error; a note of a mailbox written
// anew since (the bytes before the record changed) is not acted on.
TEST(MailboxSafety, OnlyACutRecordAtTheVeryEndIsCutOff) {
  const std::string record = threadRecord();
  struct Case {
    const char* what;
    size_t kept;
    std::string behind;
    std::string rewritten;
    bool error;
  };
  const Case cases[] = {
      {"whole", record.size(), "", "", false},
      {"followed", record.size() / 2,
       "\n\nFrom other@example.com x\n\n" + std::string(record.size(), 'x') + "\n\n", "",
       true},
      {"rewritten", record.size() / 2, "", "From x@y Fri Jan  2 00:00:00 1970\n\n",
       false},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("THREAD.DAT", shortThread());
    leaveCutRecord(host, record, c.kept);
    const std::string before = (c.rewritten.empty() ? kOldMessage : c.rewritten) +
                               record.substr(0, c.kept) + c.behind;
    host.files["BOX"] = before;
    std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX"));
    EXPECT_EQ(console.find("cut off"), std::string::npos) << c.what << "\n" << console;
    EXPECT_EQ(console.find("**ERROR** Mailbox BOX holds messages an earlier run left "
                           "cut short, \r\nwith other messages behind them; they stay "
                           "as they are\r\n") != std::string::npos,
              c.error)
        << c.what << "\n"
        << console;
    EXPECT_TRUE(host.files["BOX"].starts_with(before)) << c.what;
    EXPECT_GT(host.files["BOX"].size(), before.size()) << c.what;
    EXPECT_FALSE(host.hasFile(kNote)) << c.what;
  }
}

TEST(MailboxSafety, AFileThatIsNoMboxIsRefused) {
  const char* const refused[] = {
      "Some notes\nFrom a friend\n",
      "From: Ann <a@example.com>\r\nSubject: x\r\n\r\ntext\r\n", "Fro",
      "\n\nFrom x@y Thu Jan  1 00:00:00 1970\n"};
  for (const char* content : refused) {
    MemoryHost host;
    host.addFile("THREAD.DAT", shortThread());
    host.addFile("BOX", content);
    std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX /LIDX"));
    EXPECT_EQ(
        console,
        "**ERROR** Mailbox file BOX does not begin with a \"From \" line; it is not "
        "used\r\n")
        << content;
    EXPECT_EQ(host.files["BOX"], content);
    EXPECT_FALSE(host.hasFile("IDX"));
  }
  for (const char* content : {"", "From x@y Thu Jan  1 00:00:00 1970\n\nold\n"}) {
    MemoryHost host;
    host.addFile("THREAD.DAT", shortThread());
    host.addFile("BOX", content);
    runInMemory(host, "THREAD.DAT /MBOX");
    EXPECT_TRUE(host.files["BOX"].starts_with(content)) << content;
    EXPECT_GT(host.files["BOX"].size(), std::string(content).size()) << content;
  }
}

// A record neither stored whole nor taken back again names itself and
// the mailbox; a failed append names the store file also under /Q.
TEST(MailboxSafety, FailuresNameTheStoreFileAndAStrayRecord) {
  MemoryHost host;
  host.addFile("THREAD.DAT", shortThread());
  host.addFile("BOX", kOldMessage);
  host.addFile("IDX", "");
  host.faults["IDX"].writeLimit = 10;
  host.faults["BOX"].refuseTruncate = true;
  std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX /LIDX"));
  EXPECT_NE(console.find("**ERROR** THREAD.DAT not converted: index file IDX: No space "
                         "left on device\r\n"
                         "**ERROR** Mailbox BOX keeps a stray record for THREAD.DAT: "
                         "Input/output error\r\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(host.files["IDX"], "");

  MemoryHost full;
  full.addFile("THREAD.DAT", shortThread());
  full.addFile("BOX", kOldMessage);
  full.faults["BOX"].writeLimit = 10;
  // Under /Q the console shows nothing else, not even the banner.
  EXPECT_EQ(runInMemory(full, "THREAD.DAT /MBOX /Q"),
            "**ERROR** THREAD.DAT not converted: mailbox file BOX: No space left on "
            "device\r\n");
  EXPECT_EQ(full.files["BOX"], kOldMessage);
}

TEST(MailboxSafety, AMailboxLockedElsewhereAllAlongRefusesTheItem) {
  MemoryHost host;
  host.addFile("THREAD.DAT", shortThread());
  host.addFile("BOX", kOldMessage);
  host.faults["BOX"].lockedElsewhere = true;
  std::string console = consoleAfterBanner(runInMemory(host, "THREAD.DAT /MBOX /LIDX"));
  EXPECT_NE(console.find("**ERROR** THREAD.DAT not converted: mailbox BOX is locked by "
                         "another program\r\n"),
            std::string::npos)
      << console;
  EXPECT_EQ(host.files["BOX"], kOldMessage);
  EXPECT_FALSE(host.hasFile("IDX"));
}

TEST(MailboxSafety, ARunThatAppendsNothingCreatesNeitherMailboxNorIndex) {
  for (const char* tail :
       {"MISSING.DAT /MBOX /LIDX", "*.NONE /MBOX /LIDX", "BROKEN.DAT /MBOX /LIDX"}) {
    MemoryHost host;
    host.addFile("BROKEN.DAT", "VIS but no store file");
    runInMemory(host, tail);
    EXPECT_FALSE(host.hasFile("BOX")) << tail;
    EXPECT_FALSE(host.hasFile("IDX")) << tail;
  }
}

}  // namespace
}  // namespace kestron::testing
