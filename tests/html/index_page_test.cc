#include "html/index_page.h"

#include <gtest/gtest.h>

#include <string>

#include "html/archive_catalogue.h"
#include "html/item_identity.h"
#include "html/page_dates.h"
#include "html/page_parts.h"
#include "html/search_page.h"
#include "html_test_support.h"

namespace kestron::testing {
namespace {

CatalogueEntry entryOf(ItemType type, const std::string& subject, StoreTimestamp date,
                       const std::string& forum = {}, const std::string& section = {}) {
  CatalogueEntry entry;
  entry.type = type;
  entry.identity = std::to_string(static_cast<int>(type)) + "|" + subject;
  entry.page = pageNameOf(type, entry.identity, 0);
  entry.subject = subject;
  entry.forum = forum;
  entry.section = section;
  entry.sender = "Sender of " + subject;
  entry.messageCount = type == ItemType::ForumThread ? 12 : 1;
  entry.firstDate = date;
  entry.lastDate = date;
  entry.words = "words of " + subject;
  entry.messages.push_back(MessageEntry{"", 0, entry.sender, date});
  return entry;
}

Catalogue archive() {
  Catalogue catalogue;
  catalogue.put(entryOf(ItemType::EmailMessage, "Late mail", stamp(0, 0, 9, 9, 9, 1999)));
  catalogue.put(entryOf(ItemType::ForumThread, "Roses", stamp(0, 0, 9, 2, 3, 1996),
                        "Gardening", "Roses"));
  catalogue.put(entryOf(ItemType::ForumThread, "Pruning", stamp(0, 0, 9, 1, 3, 1996),
                        "Gardening", "Roses"));
  catalogue.put(entryOf(ItemType::ForumMessage, "Lenses", stamp(0, 0, 9, 1, 3, 1996),
                        "Astronomy", "Telescopes"));
  catalogue.put(
      entryOf(ItemType::EmailMessage, "Early mail", stamp(0, 0, 9, 9, 9, 1990)));
  catalogue.put(entryOf(ItemType::EnsStory, "Storm", stamp(0, 0, 0, 0, 0, 1970)));
  catalogue.put(entryOf(ItemType::DisplayArticle, "<Show>", stamp(0, 0, 0, 1, 1, 1996)));
  return catalogue;
}

TEST(IndexPage, ForumsThenTheSingleItemsEachByDate) {
  std::string html = indexPage(archive());
  size_t astronomy =
      html.find("<h3 id=\"" + forumAnchor("Astronomy") + "\">Astronomy</h3>");
  size_t gardening =
      html.find("<h3 id=\"" + forumAnchor("Gardening") + "\">Gardening</h3>");
  size_t roses =
      html.find("<h4 id=\"" + sectionAnchor("Gardening", "Roses") + "\">Roses</h4>");
  size_t pruning = html.find(">Pruning</a></td>");
  size_t rosesRow = html.find(">Roses</a></td>");
  size_t mail = html.find("<h2 id=\"e-mail\">E-mail messages</h2>");
  size_t early = html.find(">Early mail</a>");
  size_t late = html.find(">Late mail</a>");
  size_t articles = html.find("<h2 id=\"articles\">Display articles</h2>");
  size_t stories = html.find("<h2 id=\"stories\">ENS stories</h2>");
  EXPECT_LT(astronomy, gardening);
  EXPECT_LT(gardening, roses);
  EXPECT_LT(roses, pruning);
  EXPECT_LT(pruning, rosesRow);
  EXPECT_LT(rosesRow, mail);
  EXPECT_LT(mail, early);
  EXPECT_LT(early, late);
  EXPECT_LT(late, articles);
  EXPECT_LT(articles, stories);
  EXPECT_NE(stories, std::string::npos);
  EXPECT_NE(html.find("&lt;Show&gt;"), std::string::npos);
  EXPECT_NE(html.find("<p class=\"summary\">2 forum threads with 24 messages, 5 single "
                      "items.</p>"),
            std::string::npos);
  EXPECT_EQ(countOf(html, "<script"), 1u);
  Catalogue catalogue = archive();
  for (const CatalogueEntry& entry : catalogue.entries()) {
    EXPECT_EQ(countOf(html, "href=\"" + entry.page + "\""), 1u) << entry.subject;
  }
}

TEST(IndexPage, DateCellsCarryTheirSortKeys) {
  std::string html = indexPage(archive());
  EXPECT_NE(html.find("<td class=\"date\" data-key=\"" +
                      std::to_string(dateSortKey(stamp(0, 0, 9, 1, 3, 1996))) +
                      "\"><time datetime=\"1996-03-01\">1996-03-01</time></td>"),
            std::string::npos);
  EXPECT_NE(html.find("data-sort=\"date\""), std::string::npos);
}

TEST(IndexPage, AnEmptyArchiveSaysSo) {
  std::string html = indexPage(Catalogue());
  EXPECT_NE(html.find("The archive holds no items yet."), std::string::npos);
  EXPECT_EQ(html.find("<table"), std::string::npos);
}

TEST(SearchData, StoredStringsAreScriptStrings) {
  Catalogue catalogue;
  catalogue.put(entryOf(ItemType::EmailMessage, "</script>\"\\\x01\x81",
                        stamp(0, 0, 9, 1, 3, 1996)));
  std::string data = searchData(catalogue);
  EXPECT_TRUE(data.find("var kestronSearch = {") != std::string::npos);
  EXPECT_NE(data.find("\"\\u003c/script\\u003e\\u0022\\u005c\u263a\u00fc\""),
            std::string::npos);
  EXPECT_EQ(data.find("</script>"), std::string::npos);
  EXPECT_NE(data.find("\"wordsLeftOut\": 0}"), std::string::npos);
  std::string separators;
  appendScriptString("a\u2028b\u2029c\n", separators);
  EXPECT_EQ(separators, "\"a\\u2028b\\u2029c\\u000a\"");
}

TEST(SearchData, WordsPastTheLimitAreLeftOutAndCounted) {
  Catalogue catalogue = archive();
  std::string whole = searchData(catalogue);
  // The data ends where the words of the last two entries would begin.
  std::string held = searchData(catalogue, whole.find("words of Storm"));
  EXPECT_NE(held.find("\"wordsLeftOut\": 2}"), std::string::npos);
  EXPECT_NE(held.find("words of Late mail"), std::string::npos);
  EXPECT_EQ(held.find("words of Storm"), std::string::npos);
  EXPECT_NE(whole.find("\"wordsLeftOut\": 0}"), std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
