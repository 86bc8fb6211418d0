#include "platform/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace kestron {
namespace {

TEST(WildcardMatch, MatchesStarsAndQuestionMarksIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"", "", true},
      {"", "A", false},
      {"*", "", true},
      {"*", "ANY.NAME", true},
      {"**", "X", true},
      {"***.DAT", ".DAT", true},
      {"?", "", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"*?", "", false},
      {"*?", "X", true},
      {"?*", "XYZ", true},
      {"IN.DAT", "IN.DAT", true},
      {"IN.DAT", "in.dat", true},
      {"in.dat", "IN.DAT", true},
      {"IN.DAT", "IN.DA", false},
      {"IN.DAT", "IN.DATX", false},
      {"*.DAT", "mail.dat", true},
      {"*.DAT", "MAIL.DAT.BAK", false},
      {"*.DAT", "MAILDAT", false},
      {"*.*", "README", false},  // no dot, so the literal "." is missing
      {"*.*", "A.B", true},
      {"?.DAT", "A.DAT", true},
      {"?.DAT", "AB.DAT", false},
      {"??.DAT", "AB.DAT", true},
      {"A*B*C", "AXXBYYC", true},
      {"A*B*C", "AXXBYY", false},
      {"A*B*C", "ABC", true},
      {"*AB", "AAB", true},  // the star has to give back a character
      {"*A*B", "ABAAB", true},
      {"*A", "BAA", true},
      {"A*", "BA", false},
      {"M?IL*", "MAIL.DAT", true},
      {"M?IL*", "MIL.DAT", false},
      {"\xE4*", "\xC4X", false},  // only ASCII letters fold
      {"\xE4*", "\xE4X", true},
      {"[A].DAT", "[a].dat", true},  // brackets are plain characters
      {"[A].DAT", "A.DAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
  }
}

TEST(WildcardMatch, LongStarPatternsFinishQuickly) {
  // Each literal A fits almost anywhere in this name, so a matcher that retries every earlier star
  // after a failure would try a huge number of splits. Going back to the latest star alone is
  // enough.
  std::string name(20000, 'A');
  EXPECT_FALSE(wildcardMatch("*A*A*A*A*A*A*A*A*B", name));
  name.back() = 'B';
  EXPECT_TRUE(wildcardMatch("*A*A*A*A*A*A*A*A*B", name));
}

TEST(WildcardMatch, HasWildcardSeesStarAndQuestionMark) {
  EXPECT_TRUE(hasWildcard("*.DAT"));
  EXPECT_TRUE(hasWildcard("IN?.DAT"));
  EXPECT_TRUE(hasWildcard("DIR\\*"));
  EXPECT_FALSE(hasWildcard("IN.DAT"));
  EXPECT_FALSE(hasWildcard(""));
}

TEST(WildcardMatch, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(upperAscii('a'), 'A');
  EXPECT_EQ(upperAscii('z'), 'Z');
  EXPECT_EQ(upperAscii('A'), 'A');
  // '{' follows 'z' and '`' comes before 'a', so a range bound that is off by one shows here.
  EXPECT_EQ(upperAscii('{'), '{');
  EXPECT_EQ(upperAscii('`'), '`');
  EXPECT_EQ(upperAscii('\xE4'), '\xE4');
  EXPECT_TRUE(equalIgnoringCase("Mail.Dat", "MAIL.DAT"));
  EXPECT_TRUE(equalIgnoringCase("", ""));
  EXPECT_FALSE(equalIgnoringCase("MAIL.DAT", "MAIL.DA"));
  // These two differ by 32, just as 'A' and 'a' do; folding without a range test would make them
  // equal.
  EXPECT_FALSE(equalIgnoringCase("@", "`"));
}

}  // namespace
}  // namespace kestron
