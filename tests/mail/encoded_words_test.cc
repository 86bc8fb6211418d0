// Encoded words of header text: short, never cutting a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/encoded_words.h"

namespace kestron {
namespace {

TEST(EncodedWords, WordsAreShortAndNeverCutACharacter) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"\xC3\xBC", {"=?utf-8?Q?=C3=BC?="}},
      {"ab", {"=?utf-8?Q?ab?="}},
      // A blank is "_"; what may not stand in a display name is "=XX".
      {"a b=_?.\"", {"=?utf-8?Q?a_b=3D=5F=3F=2E=22?="}},
      // 63 characters fill one word; a character that would not fit goes
      // whole into the next, and no word ends in padding.
      {std::string(60, 'a') + "\xC3\xBC",
       {"=?utf-8?Q?" + std::string(60, 'a') + "?=", "=?utf-8?Q?=C3=BC?="}},
      {"Herr " + std::string(38, 'x') + "M\xC3\xBCller",
       {"=?utf-8?Q?Herr_" + std::string(38, 'x') + "M=C3=BCller?="}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    appendEncodedWords(c.text, words);
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "\xE2\x94\x80";
  appendEncodedWords(long_text, words);
  ASSERT_EQ(words.size(), 300u / 7 + 1);
  for (const std::string& word : words) {
    EXPECT_LE(word.size(), kEncodedWordLength);
    EXPECT_TRUE(word.starts_with("=?utf-8?Q?=E2=94=80")) << word;
  }
}

}  // namespace
}  // namespace kestron
