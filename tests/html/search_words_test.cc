#include "html/search_words.h"

#include <gtest/gtest.h>

#include <string>

namespace kestron {
namespace {

using namespace std::string_literals;

std::string wordsOf(const std::string& bytes) {
  SearchWords words;
  words.add(bytes);
  return words.text();
}

TEST(SearchWords, DistinctFoldedWordsInTheOrderTheyCome) {
  EXPECT_EQ(wordsOf("The rose, the ROSE and the Rosebud."), "the rose and rosebud");
  EXPECT_EQ(wordsOf("a b cc 1 22"), "cc 22");
  EXPECT_EQ(wordsOf("<script>alert(1)</script>"), "script alert");
}

TEST(SearchWords, AccentsAreTakenOffAsTheSearchPageDoes) {
  EXPECT_EQ(wordsOf("M\x81ller \x8e\x99\x9a\x90 \x87\x80 \xa4\xa5"), "muller aoue cc nn");
  EXPECT_EQ(wordsOf("\x91\x92 Stra\xe1"
                    "e \xe4\xe5"),
            "ææ straße σσ");
}

TEST(SearchWords, NulMarkersJoinWhatStandsAroundThem) {
  EXPECT_EQ(wordsOf("ab\0\0cd e\0f"s), "abcd ef");
}

TEST(SearchWords, LongWordsKeepTheirBeginning) {
  std::string word(100, 'x');
  EXPECT_EQ(wordsOf(word), std::string(kLongestWord, 'x'));
  // A cut never splits a character.
  std::string wide(40, '\xe4');  // Σ, two bytes folded
  EXPECT_EQ(wordsOf(wide).size(), kLongestWord);
  std::string odd = "x" + std::string(40, '\xe4');
  EXPECT_EQ(wordsOf(odd).size(), kLongestWord - 1);
}

TEST(SearchWords, AnItemHoldsAtMostItsShare) {
  SearchWords words;
  std::string text;
  for (int i = 0; i < 30000; ++i) text += "w" + std::to_string(i) + " ";
  words.add(text);
  EXPECT_TRUE(words.full());
  EXPECT_LE(words.text().size(), kWordsPerItem);
  EXPECT_EQ(words.text().substr(0, 9), "w0 w1 w2 ");
  words.clear();
  words.add("again");
  EXPECT_EQ(words.text(), "again");
  EXPECT_FALSE(words.full());
}

TEST(SearchWords, ManyWordsStayDistinct) {
  SearchWords words;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "w" + std::to_string(i % 1500) + " ";
  words.add(text);
  words.add(text);
  size_t count = 0;
  for (char c : words.text()) count += c == ' ' ? 1 : 0;
  EXPECT_EQ(count + 1, 1500u);
}

}  // namespace
}  // namespace kestron
