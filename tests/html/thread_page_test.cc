#include "html/thread_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html_test_support.h"

namespace kestron::testing {
namespace {

Thread treeThread(const std::vector<std::pair<int32_t, int32_t>>& links) {
  Thread thread;
  thread.header.subject = "Pruning";
  thread.header.forumName = "Gardening";
  thread.header.sectionName = "Roses";
  for (auto [number, parent] : links) {
    ThreadMessage m;
    m.number = number;
    m.parent = parent;
    m.fromName = "N" + std::to_string(number);
    m.text = "Text of " + std::to_string(number);
    thread.messages.push_back(m);
  }
  return thread;
}

const std::vector<std::pair<int32_t, int32_t>> kWorkedExample = {
    {501, 0},   {502, 501}, {503, 501}, {504, 502},
    {505, 504}, {506, 502}, {507, 480}, {508, 507}};

std::string treeOf(const std::string& html) {
  size_t start = html.find("<ul>");
  size_t end = html.find("</nav>", start);
  return html.substr(start, end - start);
}

std::string entry(int number) {
  std::string n = std::to_string(number);
  return "<li><a href=\"#m" + n + "\">#" + n + "</a> <span class=\"from\">N" + n +
         "</span>";
}

// The messages' numbers in the order the page writes them.
std::vector<int> messageOrder(const std::string& html) {
  std::vector<int> order;
  const std::string mark = "<article class=\"message\" id=\"m";
  for (size_t at = html.find(mark); at != std::string::npos;
       at = html.find(mark, at + 1)) {
    order.push_back(std::stoi(html.substr(at + mark.size())));
  }
  return order;
}

TEST(ThreadPage, TheTreeIsNestedListsOfLinks) {
  RenderedPage page = renderPage(buildThread(treeThread(kWorkedExample)));
  EXPECT_EQ(treeOf(page.html),
            "<ul>\n" + entry(501) + "\n<ul>\n" + entry(502) + "\n<ul>\n" + entry(504) +
                "\n<ul>\n" + entry(505) + "</li>\n</ul>\n</li>\n" + entry(506) +
                "</li>\n</ul>\n</li>\n" + entry(503) + "</li>\n</ul>\n</li>\n" +
                entry(507) + "\n<ul>\n" + entry(508) + "</li>\n</ul>\n</li>\n</ul>\n");
  EXPECT_EQ(messageOrder(page.html),
            (std::vector<int>{501, 502, 503, 504, 505, 506, 507, 508}));
}

TEST(ThreadPage, TreeOrderWritesTheMessagesAsTheTreeGoes) {
  PageSettings settings;
  settings.treeOrder = true;
  RenderedPage page = renderPage(buildThread(treeThread(kWorkedExample)), settings);
  EXPECT_EQ(messageOrder(page.html),
            (std::vector<int>{501, 502, 504, 505, 506, 503, 507, 508}));
}

TEST(ThreadPage, RepliesAndParentsAreLinked) {
  RenderedPage page = renderPage(buildThread(treeThread(kWorkedExample)));
  const std::string& html = page.html;
  size_t m502 = html.find("id=\"m502\"");
  std::string article = html.substr(m502, html.find("</article>", m502) - m502);
  EXPECT_NE(article.find("<dt>In reply to</dt><dd><a href=\"#m501\">#501</a></dd>"),
            std::string::npos);
  EXPECT_NE(article.find("<dt>Replies</dt><dd><a href=\"#m504\">#504</a>, "
                         "<a href=\"#m506\">#506</a></dd>"),
            std::string::npos);
  // 507 answers a message that is not in the thread: named, not linked.
  EXPECT_NE(html.find("<dt>In reply to</dt><dd>#480 <span class=\"absent\">(not in this "
                      "thread)</span></dd>"),
            std::string::npos);
  EXPECT_EQ(html.find("href=\"#m480\""), std::string::npos);
}

TEST(ThreadPage, RepliesNumberedBelowTheirParentStandUnderIt) {
  // 502 answers 503: the tree order places it after 504, below which the
  // drawing shows it; the list puts it under 503.
  RenderedPage page =
      renderPage(buildThread(treeThread({{501, 0}, {502, 503}, {503, 501}, {504, 501}})));
  EXPECT_EQ(treeOf(page.html), "<ul>\n" + entry(501) + "\n<ul>\n" + entry(503) +
                                   "\n<ul>\n" + entry(502) + "</li>\n</ul>\n</li>\n" +
                                   entry(504) + "</li>\n</ul>\n</li>\n</ul>\n");
  PageSettings settings;
  settings.treeOrder = true;
  page = renderPage(
      buildThread(treeThread({{501, 0}, {502, 503}, {503, 501}, {504, 501}})), settings);
  EXPECT_EQ(messageOrder(page.html), (std::vector<int>{501, 503, 504, 502}));
}

TEST(ThreadPage, ACycleOfRepliesListsEveryMessageOnce) {
  RenderedPage page =
      renderPage(buildThread(treeThread({{501, 0}, {505, 506}, {506, 505}, {507, 507}})));
  std::string tree = treeOf(page.html);
  for (int n : {501, 505, 506, 507}) EXPECT_EQ(countOf(tree, entry(n)), 1u) << n;
}

TEST(ThreadPage, ListsNestNoDeeperThanTheirLimit) {
  std::vector<std::pair<int32_t, int32_t>> chain;
  for (int32_t k = 1; k <= 200; ++k) chain.push_back({k, k - 1});
  RenderedPage page = renderPage(buildThread(treeThread(chain)));
  std::string tree = treeOf(page.html);
  int depth = 0;
  int deepest = 0;
  for (size_t at = 0; at + 5 <= tree.size(); ++at) {
    if (tree.compare(at, 4, "<ul>") == 0) deepest = std::max(deepest, ++depth);
    if (tree.compare(at, 5, "</ul>") == 0) --depth;
  }
  EXPECT_EQ(deepest, kDeepestTreeList);
  // Each entry below names the message it answers.
  EXPECT_EQ(countOf(tree, "class=\"deeper\""), 200u - kDeepestTreeList);
  EXPECT_NE(
      tree.find(entry(200) + " <span class=\"deeper\">\u21b3 <a href=\"#m199\">#199</a>"),
      std::string::npos);
}

TEST(ThreadPage, OneMessageHasNoTree) {
  RenderedPage page = renderPage(buildThread(treeThread({{7, 0}})));
  EXPECT_EQ(page.html.find("class=\"tree\""), std::string::npos);
  EXPECT_EQ(messageOrder(page.html), (std::vector<int>{7}));
}

TEST(ThreadPage, TheCatalogueEntrySumsTheThreadUp) {
  Thread thread = treeThread({{502, 501}, {501, 0}, {503, 501}});
  thread.messages[0].posted = stamp(0, 0, 9, 9, 3, 1996);
  thread.messages[1].posted = stamp(0, 0, 9, 8, 3, 1996);
  thread.messages[2].posted = stamp(0, 0, 0, 0, 13, 1996);  // no date
  thread.messages[0].text = "Roses and M\x81nchen";
  PageSettings settings;
  settings.inputName = "DIR/T.DAT";
  CatalogueEntry entry = renderPage(buildThread(thread), settings).entry;
  EXPECT_EQ(entry.type, ItemType::ForumThread);
  EXPECT_EQ(entry.messageCount, 3);
  EXPECT_EQ(entry.sender, "N501");
  EXPECT_EQ(entry.inputName, "DIR/T.DAT");
  EXPECT_EQ(entry.firstDate, stamp(0, 0, 9, 8, 3, 1996));
  EXPECT_EQ(entry.lastDate, stamp(0, 0, 9, 9, 3, 1996));
  ASSERT_EQ(entry.messages.size(), 3u);
  EXPECT_EQ(entry.messages[1].anchor, "m502");
  EXPECT_EQ(entry.messages[1].sender, "N502");
  EXPECT_EQ(entry.messages[1].date, stamp(0, 0, 9, 9, 3, 1996));
  EXPECT_EQ(entry.words, "n501 text of 501 n502 roses and munchen n503 503");
}

TEST(ThreadPage, HostileFieldsStayText) {
  Thread thread = treeThread({{1, 0}, {2, 1}});
  for (ThreadMessage& m : thread.messages) {
    m.fromName = "<script>alert(1)</script>";
    m.fromAddress = "\"><img src=x onerror=alert(1)>";
    m.toName = "</pre><style>*{}</style>";
    m.text = "</pre><script>alert(2)</script>javascript:alert(3)";
  }
  thread.header.subject = "<title></title><script>";
  thread.header.forumName = "<base href=//evil>";
  RenderedPage page = renderPage(buildThread(thread));
  for (std::string markup : {"<script", "<img", "<style", "<base", "<title></title>"}) {
    EXPECT_EQ(page.html.find(markup), std::string::npos) << markup;
  }
  EXPECT_EQ(countOf(page.html, "</pre>"), 2u);
  EXPECT_EQ(page.html.find("href=\"javascript"), std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
