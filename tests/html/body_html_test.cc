#include "html/body_html.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "html/search_words.h"

namespace kestron {
namespace {

using namespace std::string_literals;

struct BodyCase {
  const char* name;
  std::string body;
  std::string html;  // what the <pre> element holds
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

class BodyCases : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyCases, ShowsTheStoredText) {
  const BodyCase& c = GetParam();
  std::string body = c.body;
  std::string out;
  BodyHtml(ItemType::EmailMessage).append(body, out, nullptr);
  EXPECT_EQ(out, "<pre class=\"body\">\n" + c.html + "</pre>\n");
  // The markup step's changes are put back.
  EXPECT_EQ(body, c.body);
}

INSTANTIATE_TEST_SUITE_P(
    BodyHtml, BodyCases,
    ::testing::Values(
        BodyCase{"Empty", "", ""},
        BodyCase{"LineEndsAndTabsStay", "a\tb\n\nc\n", "a\tb\n\nc\n"},
        BodyCase{"FirstLineEndStays", "\nx", "\nx"},
        BodyCase{"CrShowsItsSign", "a\r\nb\rc", "a\u266A\nb\u266Ac"},
        BodyCase{"ControlBytesAreSymbols", "\x01\x1b[31m\x7f\x0c",
                 "\u263A\u2190[31m\u2302\u2640"},
        BodyCase{"StoredNulShowsItsSign", "a\0b"s, "a\u2400b"},
        BodyCase{"MarkupCodesResolved", "3 @@ 5@b\nnext@lwide\0"s,
                 "3 @ 5\nnextwide\u2400"},
        BodyCase{"BoldBeforeTextStays", "@bold", "@bold"},
        BodyCase{"CodePage437", "M\x81ller \xc9\xcd\xbb\xb0",
                 "M\u00fcller \u2554\u2550\u2557\u2591"},
        BodyCase{"MarkupIsEscaped", "<script>alert(\"x\")</script> & &amp;",
                 "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &amp;amp;"},
        BodyCase{"HttpLink", "see http://example.com/a?b=1&c=2.",
                 "see <a href=\"http://example.com/a?b=1&amp;c=2\" rel=\"nofollow "
                 "noopener\">http://example.com/a?b=1&amp;c=2</a>."},
        BodyCase{"HttpsLinkInParentheses", "(https://x.example/p(q))",
                 "(<a href=\"https://x.example/p(q)\" rel=\"nofollow "
                 "noopener\">https://x.example/p(q)</a>)"},
        BodyCase{"MailtoLink", "mailto:ann@example.com,",
                 "<a href=\"mailto:ann@example.com\" rel=\"nofollow "
                 "noopener\">mailto:ann@example.com</a>,"},
        BodyCase{"SchemeInCapitals", "HTTP://X.EXAMPLE",
                 "<a href=\"HTTP://X.EXAMPLE\" rel=\"nofollow "
                 "noopener\">HTTP://X.EXAMPLE</a>"},
        BodyCase{"AtSignCodeInAddress", "http://a@@b.example/",
                 "<a href=\"http://a@b.example/\" rel=\"nofollow "
                 "noopener\">http://a@b.example/</a>"},
        BodyCase{"StoredNulEndsAddress", "http://a.example/b\0c"s,
                 "<a href=\"http://a.example/b\" rel=\"nofollow "
                 "noopener\">http://a.example/b</a>\u2400c"},
        BodyCase{"QuoteEndsAddress", "http://x.example/\"onclick=\"y",
                 "<a href=\"http://x.example/\" rel=\"nofollow "
                 "noopener\">http://x.example/</a>&quot;onclick=&quot;y"},
        BodyCase{"NoOtherScheme", "javascript:alert(1) data:text/html,x vbscript:x",
                 "javascript:alert(1) data:text/html,x vbscript:x"},
        BodyCase{"NoSchemeInsideAWord", "xhttp://no.example", "xhttp://no.example"},
        BodyCase{"NoAddressWithoutHost", "http:// https://- mailto:x mailto:@y",
                 "http:// https://- mailto:x mailto:@y"}));

TEST(BodyHtml, WordsOfTheBodyGoToTheSearch) {
  std::string body = "Pruning ro@@ses\nin M\x81nchen";
  std::string out;
  SearchWords words;
  BodyHtml(ItemType::ForumThread).append(body, out, &words);
  EXPECT_EQ(words.text(), "pruning ro ses in munchen");
}

TEST(BodyHtml, ABodyLongerThanTheStoreAllowsIsCut) {
  std::string body(70000, 'x');
  std::string out;
  BodyHtml(ItemType::EmailMessage).append(body, out, nullptr);
  EXPECT_EQ(out.size(), std::string("<pre class=\"body\">\n</pre>\n").size() + 65534);
}

}  // namespace
}  // namespace kestron
