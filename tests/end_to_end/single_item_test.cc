// The four single-item documents, converted by the whole program from store
// files made by the builder and compared byte for byte.
#include <gtest/gtest.h>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// `left`, then blanks up to column 29, then `right`: a column move to 30.
std::string column30(std::string_view left, std::string_view right) {
  std::string line(left);
  // A left part of 29 or more characters gets no blanks and `right` follows it directly. The test
  // also keeps 29 - line.size() from wrapping around, since the sizes are unsigned.
  if (line.size() < 29) line.append(29 - line.size(), ' ');
  return line + std::string(right);
}

// The base for the e-mail tests: each takes its own copy and changes the fields it is about, so a
// new value here also alters the expected text in those tests.
Email workedExampleEmail() {
  Email email;
  // Differs from email.subject on purpose of the comparison: the expected first line shows
  // "Hello", so a document that took the header's subject would fail.
  email.header.subject = "Header subject";
  email.header.sectionName = "Inbox";
  email.header.forumName = "Mail";
  email.header.updated = stamp(0, 0, 12, 7, 4, 1996);
  // The arguments of stamp run from seconds up to the year, with the day before the month: 0, 7,
  // 14, 5, 3, 1996 is written as 03/05/96 14:07:00 under /D.
  email.date = stamp(0, 7, 14, 5, 3, 1996);
  email.subject = "Hello";
  email.senderName = "Ann Lee";
  email.senderAddress = "A100";
  email.to = {{"Bob", "B200"}};
  email.cc = {{"Cy", "C300"}};
  email.parts = {{0, "Hi Bob,\nsee you soon.", std::nullopt}};
  return email;
}

TEST(EmailDocument, WorkedExample) {
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(workedExampleEmail()));
  std::string console = consoleAfterBanner(runInMemory(host, "mail.dat"));
  EXPECT_EQ(console,
            crlfLines({
                "E-mail message;  input file = MAIL.DAT   output file = MAIL.TXT",
                "Last updated: 04/07/96",
            }));
  EXPECT_EQ(host.file("MAIL.TXT"), crlfLines({
                                       "E-mail message   Subject: Hello",
                                       "From: Ann Lee                A100",
                                       "To:   Bob                    B200",
                                       "",
                                       "CC:   Cy                     C300",
                                       "Hi Bob,",
                                       "see you soon.",
                                   }));
}

TEST(EmailDocument, DatesRecipientListsAndParts) {
  Email email = workedExampleEmail();
  // With the first list empty, the "To:" label has to move to the first entry of furtherTo; later
  // entries of a list are indented by six blanks instead.
  email.to = {};
  email.furtherTo = {{"Dee", "D1"}, {"Eve", "E2"}};
  // The four copy lists are expected in the order cc, bc, furtherCc, furtherBc, each with its own
  // label, so "CC:" and "BC:" both appear twice rather than being merged.
  email.cc = {{"Cy", "C300"}};
  email.bc = {{"Bea", "B9"}};
  email.furtherCc = {{"Fay", "F3"}};
  email.furtherBc = {{"Gus", "G4"}, {"Hal", "H5"}};
  // The part with empty text must leave no empty line between the first and the third.
  email.parts = {{0, "first part", std::nullopt},
                 {3, "", std::nullopt},
                 {5, "third part", std::nullopt}};
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(email));
  runInMemory(host, "MAIL.DAT OUT.TXT /D");
  EXPECT_EQ(host.file("OUT.TXT"),
            crlfLines({
                "E-mail message   Subject: Hello   03/05/96   14:07:00",
                "From: Ann Lee                A100",
                "To:   Dee                    D1",
                "      Eve                    E2",
                "",
                "CC:   Cy                     C300",
                "BC:   Bea                    B9",
                "CC:   Fay                    F3",
                "BC:   Gus                    G4",
                "      Hal                    H5",
                "first part",
                "third part",
            }));
}

TEST(EmailDocument, AddressColumnFollowsTheColumnMove) {
  Email email = workedExampleEmail();
  // "To:   " and the name make 29 characters: the address follows directly.
  // With 30 the address goes to a new line, after 29 blanks.
  email.to = {{std::string(23, 'n'), "AT29"}, {std::string(24, 'm'), "AT30"}};
  email.cc = {};
  email.parts = {};
  MemoryHost host;
  host.addFile("MAIL.DAT", buildEmail(email));
  runInMemory(host, "MAIL.DAT");
  EXPECT_EQ(host.file("MAIL.TXT"), crlfLines({
                                       "E-mail message   Subject: Hello",
                                       column30("From: Ann Lee", "A100"),
                                       "To:   " + std::string(23, 'n') + "AT29",
                                       "      " + std::string(24, 'm'),
                                       std::string(29, ' ') + "AT30",
                                       "",
                                   }));
}

TEST(ForumMessageDocument, PrivateMessage) {
  ForumMessage message;
  message.header.updated = stamp(0, 0, 0, 1, 1, 2000);
  message.subject = "Roses";
  message.senderName = "Bob Roe";
  message.senderAddress = "B200";
  message.to = {{"Ann Lee", "A100"}, {"All", ""}};
  message.flags = 4;
  message.sectionName = "Section";
  message.forumName = "Garden;Club";
  message.text = "Prune in March.";
  MemoryHost host;
  host.addFile("FORUM.DAT", buildForumMessage(message));
  std::string console = consoleAfterBanner(runInMemory(host, "FORUM.DAT /D /LINDEX.IDX"));
  EXPECT_EQ(console,
            crlfLines({
                "Forum message;  input file = FORUM.DAT   output file = FORUM.TXT",
                "Last updated: 01/01/100",
            }));
  EXPECT_EQ(host.file("FORUM.TXT"),
            crlfLines({
                "Forum message   Subject: Roses   03/02/96   09:00:00",
                "From: Bob Roe                B200",
                "To:   Ann Lee                A100",
                column30("      All", ""),  // the move pads an empty address
                "",
                " [P]",
                "Prune in March.",
            }));
  EXPECT_EQ(host.file("INDEX.IDX"),
            "FORUM.DAT;Forum message;Garden;Club;Section;Roses;   1\r\n");
}

TEST(ForumMessageDocument, FlagsWithoutThePrivateBit) {
  for (int flags : {0, 3, 0xFB}) {
    ForumMessage message;
    message.subject = "S";
    message.flags = static_cast<uint8_t>(flags);
    message.text = "t";
    MemoryHost host;
    host.addFile("F.DAT", buildForumMessage(message));
    runInMemory(host, "F.DAT");
    EXPECT_EQ(host.file("F.TXT"),
              crlfLines({"Forum message   Subject: S", column30("From: ", ""), "", "t"}))
        << flags;
  }
}

DisplayArticle sampleArticle() {
  DisplayArticle article;
  article.header.subject = "News";
  article.header.sectionName = "Sec";
  article.header.forumName = "Forum";
  article.header.updated = stamp(9, 8, 7, 6, 5, 1995);
  // 70 + 1 + 5 = 76 characters: this fits one line of 80 but would be broken at the blank if a
  // width of 32 were applied.
  article.text = std::string(70, 'a') + " " + std::string(5, 'b');
  return article;
}

TEST(DisplayArticleDocument, FilledAtEightyColumnsWithTheDateOnItsOwnLine) {
  for (std::string_view width : {"", " /C0", " /C32", " /C132"}) {
    MemoryHost host;
    host.addFile("ART.DAT", buildDisplayArticle(sampleArticle()));
    runInMemory(host, std::string("ART.DAT /D") + std::string(width));
    EXPECT_EQ(host.file("ART.TXT"),
              crlfLines({"Display article   Subject: News", "   05/06/95   07:08:09", "",
                         std::string(70, 'a') + " " + std::string(5, 'b')}))
        << width;
  }
}

TEST(EnsStoryDocument, NoEmptyLineBeforeTheText) {
  EnsStory story;
  story.header.subject = "Storm";
  story.header.forumName = "ENS";
  story.firstString = "Weather";
  story.secondString = "Coast";
  story.text = "Wind today.";
  MemoryHost host;
  host.addFile("STORY.DAT", buildEnsStory(story));
  runInMemory(host, "STORY.DAT /LIDX");
  EXPECT_EQ(host.file("STORY.TXT"),
            crlfLines({"ENS story   Subject: Storm", "Wind today."}));
  EXPECT_EQ(host.file("IDX"), "STORY.DAT;ENS story;ENS;Weather;Coast;   1\r\n");
  runInMemory(host, "STORY.DAT /D");
  EXPECT_EQ(
      host.file("STORY.TXT"),
      crlfLines({"ENS story   Subject: Storm   03/04/96   08:30:00", "Wind today."}));
}

TEST(SingleItemDocuments, TruncatedFilesConvertWhatWasRead) {
  // Every prefix of a store file that keeps the 31 header bytes converts
  // without reading past its end, and is named as cut where it ends.
  std::string full = buildEmail(workedExampleEmail());
  for (size_t length = 31; length < full.size(); ++length) {
    MemoryHost host;
    host.addFile("CUT.DAT", full.substr(0, length));
    std::string console = consoleAfterBanner(runInMemory(host, "CUT.DAT"));
    EXPECT_NE(console.find("**ERROR** CUT.DAT is damaged at byte " +
                           std::to_string(length) + " "),
              std::string::npos)
        << length << console;
    EXPECT_NE(console.find("(the file ends inside"), std::string::npos) << length;
    EXPECT_TRUE(host.hasFile("CUT.TXT")) << length;
    EXPECT_EQ(host.file("CUT.DAT"), full.substr(0, length));
  }
}

}  // namespace
}  // namespace kestron::testing
