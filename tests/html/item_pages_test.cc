#include "html/item_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "html_test_support.h"

namespace kestron::testing {
namespace {

TEST(ItemPages, AnEmailShowsItsFieldsAndEachTextPart) {
  Email mail;
  mail.subject = "Hello";
  mail.senderName = "Ann Lee";
  mail.senderAddress = "A100";
  mail.to = {{"Bob", "B200"}};
  mail.furtherTo = {{"Cy", ""}};
  mail.cc = {{"Dee", "D400"}};
  mail.furtherBc = {{"Eve", "E500"}};
  mail.parts = {{0, "first text", std::nullopt},
                {3, "an attachment", std::nullopt},
                {5, "second text", std::nullopt}};
  RenderedPage page = renderPage(buildEmail(mail));
  const std::string& html = page.html;
  EXPECT_NE(html.find("<h1>Hello</h1>"), std::string::npos);
  EXPECT_NE(html.find("<dt>From</dt><dd><span class=\"name\">Ann Lee</span>, <span "
                      "class=\"address\">A100</span></dd>"),
            std::string::npos);
  EXPECT_NE(
      html.find("<dt>To</dt><dd><ul class=\"recipients\"><li><span "
                "class=\"name\">Bob</span>, <span class=\"address\">B200</span></li>"
                "<li><span class=\"name\">Cy</span></li></ul></dd>"),
      std::string::npos);
  EXPECT_NE(html.find("<dt>CC</dt>"), std::string::npos);
  EXPECT_NE(html.find("<dt>BC</dt>"), std::string::npos);
  EXPECT_NE(html.find("<h2 class=\"part\">Text part 1</h2>\n<pre class=\"body\">\nfirst "
                      "text</pre>\n<h2 class=\"part\">Text part 2</h2>\n<pre "
                      "class=\"body\">\nsecond text</pre>"),
            std::string::npos);
  EXPECT_EQ(html.find("an attachment"), std::string::npos);
  EXPECT_NE(html.find("href=\"../index.html#e-mail\""), std::string::npos);
  ASSERT_EQ(page.entry.messages.size(), 1u);
  EXPECT_EQ(page.entry.words,
            "ann lee a100 bob b200 cy dee d400 eve e500 first text second");
  EXPECT_EQ(page.entry.sender, "Ann Lee");
  EXPECT_EQ(page.entry.firstDate, mail.date);
}

TEST(ItemPages, AForumMessageNamesItsOwnSection) {
  ForumMessage forum;
  forum.header.forumName = "Header forum";
  forum.subject = "Roses";
  forum.forumName = "Gardening";
  forum.sectionName = "Roses";
  forum.flags = 4;
  forum.text = "A private word.";
  RenderedPage page = renderPage(buildForumMessage(forum));
  EXPECT_NE(page.html.find("<dt>Forum</dt><dd>Gardening</dd>"), std::string::npos);
  EXPECT_NE(page.html.find("<dt>Private</dt><dd>yes</dd>"), std::string::npos);
  EXPECT_EQ(page.entry.forum, "Gardening");
  EXPECT_EQ(page.entry.section, "Roses");
  EXPECT_NE(page.html.find("Gardening \u203a Roses</a>"), std::string::npos);
}

TEST(ItemPages, ArticlesAndStoriesShowTheirDatesAndKeywords) {
  DisplayArticle article;
  article.header.subject = "Spring show";
  article.header.updated = stamp(0, 30, 8, 4, 3, 1996);
  article.text = "@lOpens in May.";
  RenderedPage page = renderPage(buildDisplayArticle(article));
  EXPECT_NE(page.html.find("<time datetime=\"1996-03-04T08:30:00\">"), std::string::npos);
  EXPECT_NE(page.html.find("<pre class=\"body\">\nOpens in May.</pre>"),
            std::string::npos);

  EnsStory story;
  story.header.subject = "Storm";
  story.firstString = "Weather";
  story.secondString = "<Europe>";
  story.text = "Passes closed.";
  page = renderPage(buildEnsStory(story));
  EXPECT_NE(
      page.html.find("<ul class=\"keywords\"><li>Weather</li><li>&lt;Europe&gt;</li>"),
      std::string::npos);
  EXPECT_EQ(page.entry.words, "weather europe passes closed");
}

TEST(ItemPages, AnEmptySubjectSaysSo) {
  RenderedPage page = renderPage(buildEmail(Email{}));
  EXPECT_NE(page.html.find("<title>(no subject)</title>"), std::string::npos);
  EXPECT_NE(page.html.find("<h1><span class=\"absent\">(no subject)</span></h1>"),
            std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
