#include "html/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "html/page_dates.h"

namespace kestron {
namespace {

using namespace std::string_literals;

std::string storeText(const std::string& bytes) {
  std::string out;
  appendStoreText(bytes, out);
  return out;
}

TEST(HtmlText, EscapesTheFourSignsOfMarkup) {
  std::string out;
  appendEscaped("<a href=\"x\">&amp;</a> '", out);
  EXPECT_EQ(out, "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt; '");
}

TEST(HtmlText, StoredTextIsOneCharacterPerByte) {
  EXPECT_EQ(storeText("Ann Lee"), "Ann Lee");
  EXPECT_EQ(storeText("<b>&\""), "&lt;b&gt;&amp;&quot;");
  EXPECT_EQ(storeText("M\x81ller \xc4\xc4"), "M\u00fcller \u2500\u2500");
  // A control byte, line ends and TABs among them, is its screen symbol.
  EXPECT_EQ(storeText("a\tb\r\nc\0d\x7f"s), "a\u25CBb\u266A\u25D9c\u2400d\u2302");
  EXPECT_EQ(storeText("\xff"), "\u00a0");
}

TEST(HtmlText, EveryByteGivesWellFormedUtf8WithoutMarkup) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string out = storeText(all);
  for (char c : {'<', '>', '"', '\0', '\n', '\r', '\t'}) {
    EXPECT_EQ(out.find(c), std::string::npos) << static_cast<int>(c);
  }
  std::string plain;
  appendStoreCharacters(all, plain);
  EXPECT_NE(plain.find('<'), std::string::npos);
  EXPECT_EQ(plain.find('\n'), std::string::npos);
}

TEST(PageDates, RealDatesAreMarkedUp) {
  std::string out;
  appendDateElement({0, 15, 10, 5, 3, 26}, true, out);
  EXPECT_EQ(out, "<time datetime=\"1996-03-05T10:15:00\">1996-03-05 10:15:00</time>");
  out.clear();
  appendDateElement({0, 0, 0, 29, 2, 30}, false, out);
  EXPECT_EQ(out, "<time datetime=\"2000-02-29\">2000-02-29</time>");
}

TEST(PageDates, BytesThatMakeNoDateAreShownAsThey) {
  for (StoreTimestamp stamp :
       {StoreTimestamp{0, 0, 0, 0, 0, 0}, StoreTimestamp{0, 0, 0, 29, 2, 31},
        StoreTimestamp{0, 0, 24, 1, 1, 26}, StoreTimestamp{60, 0, 0, 1, 1, 26},
        StoreTimestamp{0, 0, 0, 1, 13, 26}}) {
    EXPECT_FALSE(isRealDate(stamp));
    std::string out;
    appendDateElement(stamp, true, out);
    EXPECT_EQ(out.find('<'), std::string::npos) << out;
  }
  std::string out;
  appendDateText({255, 255, 255, 255, 255, 255}, true, out);
  EXPECT_EQ(out, "2225-255-255 255:255:255");
}

TEST(PageDates, SortKeysFollowTheDate) {
  EXPECT_LT(dateSortKey({59, 59, 23, 31, 12, 25}), dateSortKey({0, 0, 0, 1, 1, 26}));
  EXPECT_LT(dateSortKey({0, 0, 10, 5, 3, 26}), dateSortKey({1, 0, 10, 5, 3, 26}));
  EXPECT_LT(dateSortKey({0, 0, 0, 31, 1, 26}), dateSortKey({0, 0, 0, 1, 2, 26}));
}

}  // namespace
}  // namespace kestron
