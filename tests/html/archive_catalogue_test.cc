#include "html/archive_catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "html/item_identity.h"

namespace kestron {
namespace {

using namespace std::string_literals;

// Every byte there is, in a field.
std::string everyByte() {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  return all;
}

CatalogueEntry thread(const std::string& subject, int32_t messages) {
  CatalogueEntry entry;
  entry.type = ItemType::ForumThread;
  entry.identity = "3|" + subject;
  entry.page = pageNameOf(entry.type, entry.identity, 0);
  entry.inputName = "DIR/" + subject + ".DAT";
  entry.forum = "Gardening\t\n%41";
  entry.section = everyByte();
  entry.subject = subject;
  entry.sender = "Ann \"<Lee>\"";
  entry.messageCount = messages;
  entry.firstDate = {0, 15, 10, 5, 3, 26};
  entry.lastDate = {255, 0, 0, 0, 0, 254};
  entry.words = "pruning rosen \u00e6 %20";
  for (int32_t m = 0; m < messages; ++m) {
    MessageEntry message;
    message.anchor = "m" + std::to_string(m - 1);
    message.number = m - 1;
    message.sender = "\r\nFrom \x01";
    message.date = {1, 2, 3, 4, 5, 6};
    entry.messages.push_back(message);
  }
  return entry;
}

CatalogueEntry email(const std::string& subject) {
  CatalogueEntry entry;
  entry.type = ItemType::EmailMessage;
  entry.identity = "1|" + subject + everyByte();
  entry.page = pageNameOf(entry.type, entry.identity, 0);
  entry.subject = subject;
  entry.words = "hello";
  entry.messages.push_back(MessageEntry{"", 0, "Bob", {}});
  return entry;
}

Catalogue sample() {
  Catalogue catalogue;
  EXPECT_TRUE(catalogue.put(thread("Pruning", 3)));
  EXPECT_TRUE(catalogue.put(email("Hello\0there"s)));
  EXPECT_TRUE(catalogue.put(thread("Empty", 0)));
  return catalogue;
}

void expectSame(const CatalogueEntry& a, const CatalogueEntry& b) {
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.page, b.page);
  EXPECT_EQ(a.identity, b.identity);
  EXPECT_EQ(a.inputName, b.inputName);
  EXPECT_EQ(a.forum, b.forum);
  EXPECT_EQ(a.section, b.section);
  EXPECT_EQ(a.subject, b.subject);
  EXPECT_EQ(a.sender, b.sender);
  EXPECT_EQ(a.messageCount, b.messageCount);
  EXPECT_EQ(a.firstDate, b.firstDate);
  EXPECT_EQ(a.lastDate, b.lastDate);
  EXPECT_EQ(a.words, b.words);
  ASSERT_EQ(a.messages.size(), b.messages.size());
  for (size_t i = 0; i < a.messages.size(); ++i) {
    EXPECT_EQ(a.messages[i].anchor, b.messages[i].anchor);
    EXPECT_EQ(a.messages[i].number, b.messages[i].number);
    EXPECT_EQ(a.messages[i].sender, b.messages[i].sender);
    EXPECT_EQ(a.messages[i].date, b.messages[i].date);
  }
}

TEST(ArchiveCatalogue, EveryStoredByteComesBack) {
  Catalogue catalogue = sample();
  std::string text = catalogueText(catalogue);
  // Printable ASCII, TABs and line ends only.
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\t' || c == '\n' || (byte >= 32 && byte < 127)) << int(byte);
  }
  CatalogueReading reading = readCatalogue(text);
  EXPECT_EQ(reading.state, CatalogueState::Sound);
  EXPECT_EQ(reading.linesLeftOut, 0);
  ASSERT_EQ(reading.catalogue.entries().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    expectSame(reading.catalogue.entries()[i], catalogue.entries()[i]);
  }
  EXPECT_EQ(catalogueText(reading.catalogue), text);
}

TEST(ArchiveCatalogue, AnItemAgainReplacesItsEntryAndKeepsItsPage) {
  Catalogue catalogue = sample();
  CatalogueEntry grown = thread("Pruning", 5);
  EXPECT_EQ(catalogue.pageFor(grown.type, grown.identity), grown.page);
  EXPECT_TRUE(catalogue.put(grown));
  ASSERT_EQ(catalogue.entries().size(), 3u);
  EXPECT_EQ(catalogue.entries()[0].messageCount, 5);
  EXPECT_EQ(catalogue.find(grown.identity)->messages.size(), 5u);
}

TEST(ArchiveCatalogue, AHashTakenByAnotherIdentityGivesTheNextName) {
  Catalogue catalogue;
  // An entry whose page is the name the hash of "3|B" gives.
  CatalogueEntry other = thread("A", 1);
  other.page = pageNameOf(ItemType::ForumThread, "3|B", 0);
  ASSERT_TRUE(catalogue.put(other));
  std::string page = catalogue.pageFor(ItemType::ForumThread, "3|B");
  EXPECT_EQ(page, pageNameOf(ItemType::ForumThread, "3|B", 1));
  EXPECT_TRUE(page.ends_with("-2.html"));
  CatalogueEntry b = thread("B", 1);
  b.page = other.page;
  EXPECT_FALSE(catalogue.put(b));
  b.page = page;
  EXPECT_TRUE(catalogue.put(b));
  EXPECT_EQ(catalogue.entries().size(), 2u);
}

TEST(ArchiveCatalogue, ATextNotItsOwnIsForeign) {
  for (std::string text :
       {""s, "<!DOCTYPE html>\n"s, "KESTRON web archive catalogue 2\nend\n"s,
        std::string(kCatalogueFirstLine).substr(0, 20)}) {
    CatalogueReading reading = readCatalogue(text);
    EXPECT_EQ(reading.state, CatalogueState::Foreign) << text;
    EXPECT_TRUE(reading.catalogue.entries().empty());
  }
}

// A catalogue cut anywhere, or with any byte changed, is never taken for
// sound unless it is, and what it keeps is exactly the original's entries.
TEST(ArchiveCatalogue, DamageIsNamedAndOnlySoundEntriesAreKept) {
  Catalogue catalogue = sample();
  std::string text = catalogueText(catalogue);
  auto keptAreOriginal = [&catalogue](const CatalogueReading& reading) {
    for (const CatalogueEntry& kept : reading.catalogue.entries()) {
      const CatalogueEntry* original = catalogue.find(kept.identity);
      ASSERT_NE(original, nullptr);
      EXPECT_EQ(kept.page, original->page);
      EXPECT_EQ(kept.subject, original->subject);
      EXPECT_LE(kept.messages.size(), original->messages.size());
    }
  };
  for (size_t cut = 0; cut < text.size(); ++cut) {
    CatalogueReading reading = readCatalogue(text.substr(0, cut));
    EXPECT_NE(reading.state, CatalogueState::Sound) << cut;
    EXPECT_GT(reading.firstBadLine, 0);
    keptAreOriginal(reading);
  }
  for (size_t at = std::string(kCatalogueFirstLine).size() + 1; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == 'x' ? 'y' : 'x';
    CatalogueReading reading = readCatalogue(changed);
    EXPECT_EQ(reading.state, CatalogueState::Damaged) << at;
  }
}

TEST(ArchiveCatalogue, LinesLeftOutAreCountedWithTheirMessages) {
  Catalogue catalogue = sample();
  std::string text = catalogueText(catalogue);
  // The first item's page pointed elsewhere, as an edited catalogue might.
  std::string page = catalogue.entries()[0].page;
  std::string edited = text;
  edited.replace(edited.find(page), page.size(), "../../etc/passwd");
  CatalogueReading reading = readCatalogue(edited);
  EXPECT_EQ(reading.state, CatalogueState::Damaged);
  EXPECT_EQ(reading.firstBadLine, 2);
  EXPECT_EQ(reading.linesLeftOut, 4);  // the item and its three messages
  ASSERT_EQ(reading.catalogue.entries().size(), 2u);
  EXPECT_EQ(reading.catalogue.entries()[0].subject, "Hello\0there"s);
  // A message whose anchor is not its number's, and a line of no kind.
  std::string anchor = text;
  anchor.replace(anchor.find("\tm-1\t"), 5, "\tx-1\t");
  anchor.insert(anchor.find("end\t"), "junk\n");
  reading = readCatalogue(anchor);
  EXPECT_EQ(reading.linesLeftOut, 2);
  EXPECT_EQ(reading.catalogue.find(catalogue.entries()[0].identity)->messages.size(), 2u);
}

TEST(ArchiveCatalogue, AnItemListedTwiceIsKeptOnce) {
  Catalogue catalogue;
  catalogue.put(email("Hello"));
  std::string text = catalogueText(catalogue);
  size_t item = text.find("item");
  size_t end = text.find("end\t");
  text.insert(end, text.substr(item, end - item));
  CatalogueReading reading = readCatalogue(text);
  EXPECT_EQ(reading.state, CatalogueState::Damaged);
  EXPECT_EQ(reading.catalogue.entries().size(), 1u);
  EXPECT_EQ(reading.catalogue.entries()[0].messages.size(), 1u);
}

TEST(ItemIdentity, PageNamesAreTheHashOfTheIdentity) {
  std::string page = pageNameOf(ItemType::ForumThread, "3|x", 0);
  ASSERT_EQ(page.size(), 2 + 16 + 5);
  EXPECT_TRUE(page.starts_with("t/"));
  EXPECT_EQ(page.find_first_not_of("0123456789abcdef", 2), 18u);
  EXPECT_TRUE(pageNameOf(ItemType::EnsStory, "6|x", 0).starts_with("i/"));
  EXPECT_EQ(attemptOfPage(ItemType::ForumThread, "3|x", page), 0);
  EXPECT_EQ(attemptOfPage(ItemType::ForumThread, "3|x",
                          pageNameOf(ItemType::ForumThread, "3|x", 41)),
            41);
  EXPECT_FALSE(attemptOfPage(ItemType::ForumThread, "3|y", page));
  EXPECT_FALSE(attemptOfPage(ItemType::EmailMessage, "3|x", page));
  std::string stem = page.substr(0, page.size() - 5);
  for (std::string other : {stem + "-1.html", stem + "-02.html", stem + "-x.html",
                            stem + "-1001.html", stem + ".htm", "t/../" + page}) {
    EXPECT_FALSE(attemptOfPage(ItemType::ForumThread, "3|x", other)) << other;
  }
}

}  // namespace
}  // namespace kestron
