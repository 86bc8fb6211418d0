#include "text/markup_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "text/message_text.h"

namespace kestron {
namespace {

using namespace std::string_literals;

// The resolved text is as long as the chunk, because removed bytes become byte 0 instead of being
// cut out.
struct MarkupCase {
  const char* name;
  std::string chunk;
  std::string resolved;
  bool switchesTo80;
};

// A case prints as its name, so the test names CTest lists stay the same
// from run to run.
void PrintTo(const MarkupCase& c, std::ostream* out) { *out << c.name; }

class MarkupCases : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupCases, ResolvesInPlace) {
  const MarkupCase& c = GetParam();
  std::string chunk = c.chunk;
  // Starts at neither 0 nor 80, so both a missing switch and an unwanted one show.
  int16_t width = 65;
  applyMarkupCodes(chunk, ItemType::EmailMessage, width);
  EXPECT_EQ(chunk, c.resolved);
  EXPECT_EQ(width, c.switchesTo80 ? 80 : 65);
}

INSTANTIATE_TEST_SUITE_P(
    MarkupCodes, MarkupCases,
    ::testing::Values(
        MarkupCase{"BoldBeforeControlByte", "Line one@b\nLine two",
                   "Line one\0\0\nLine two"s, false},
        MarkupCase{"BoldBeforeTextStaysAndDoubleAtGivesOne", "See @bold: 3 @@ 5 each.",
                   "See @bold: 3 @\0 5 each."s, false},
        MarkupCase{"BoldEndingChunk", "x@b", "x\0\0"s, false},
        MarkupCase{"BoldBeforeLastByteByLengthRule", "x@bz", "x\0\0z"s, false},
        MarkupCase{"BoldBeforeTwoBytesStays", "x@bzy", "x@bzy", false},
        MarkupCase{"BoldBeforeByte31", "@b\x1fyz", "\0\0\x1fyz"s, false},
        MarkupCase{"BoldBeforeHighByteStays", "@b\xe9yz", "@b\xe9yz", false},
        MarkupCase{"BoldBeforeNulMarker", "@b\0yz"s, "\0\0\0yz"s, false},
        MarkupCase{"DoubleAtThenLetter", "a@@b", "a@\0b"s, false},
        MarkupCase{"BoldBeforeAtStaysLongRemoved", "@b@l", "@b\0\0"s, true},
        MarkupCase{"LongAtEnd", "ab@l", "ab\0\0"s, true},
        MarkupCase{"LongInsideText", "Hi @lthere", "Hi \0\0there"s, true},
        MarkupCase{"UpperCaseLettersAreText", "@B @L @b", "@B @L \0\0"s, false},
        MarkupCase{"LoneAtAtEnd", "ab@", "ab@", false},
        MarkupCase{"TripleAt", "@@@", "@\0@"s, false},
        MarkupCase{"DoubleAtThenBoldCode", "@@@b", "@\0\0\0"s, false},
        MarkupCase{"OtherLetterIsText", "@x@", "@x@", false},
        MarkupCase{"SingleByte", "@", "@", false}, MarkupCase{"Empty", "", "", false}),
    [](const auto& p) { return std::string(p.param.name); });

// No code is needed for this item type, and even width 0, which otherwise means unfilled output,
// is replaced.
TEST(MarkupCodes, DisplayArticleIsAlways80Columns) {
  for (int16_t configured : {int16_t{0}, int16_t{65}, int16_t{132}}) {
    std::string chunk = "plain";
    int16_t width = configured;
    applyMarkupCodes(chunk, ItemType::DisplayArticle, width);
    EXPECT_EQ(width, 80);
    EXPECT_EQ(chunk, "plain");
  }
}

// Both "@@" and the "@b" before the last byte are resolved here, yet neither may touch the width;
// only "@l" does.
TEST(MarkupCodes, WidthStaysWithoutLongCode) {
  std::string chunk = "a@@b @bx";
  int16_t width = 0;
  applyMarkupCodes(chunk, ItemType::ForumThread, width);
  EXPECT_EQ(width, 0);
}

struct SeamCase {
  const char* name;
  std::string tail1;  // the last bytes of the first chunk
  std::string head2;
  std::string expectedTail1;
  std::string expectedHead2;
};

// A case prints as its name, so the test names CTest lists stay the same
// from run to run.
void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.name; }

class SeamCases : public ::testing::TestWithParam<SeamCase> {};

TEST_P(SeamCases, MovesThreeBytesWhenAnAtEndsTheFirstChunk) {
  const SeamCase& c = GetParam();
  // The lead shows that exactly three bytes leave the first chunk, whatever its length.
  const std::string lead(100, 'x');
  std::string chunk1 = lead + c.tail1;
  std::string chunk2 = c.head2;
  repairSeam(chunk1, chunk2);
  EXPECT_EQ(chunk1, lead + c.expectedTail1);
  EXPECT_EQ(chunk2, c.expectedHead2);
}

INSTANTIATE_TEST_SUITE_P(
    MarkupCodes, SeamCases,
    ::testing::Values(SeamCase{"NoAt", "abc", "def", "abc", "def"},
                      SeamCase{"AtLast", "ab@", "lef", "", "ab@lef"},
                      SeamCase{"AtMiddle", "a@b", "def", "", "a@bdef"},
                      SeamCase{"AtFirstOfThree", "@ab", "def", "", "@abdef"},
                      SeamCase{"AtFourthFromEndStays", "@abc", "def", "@abc", "def"},
                      SeamCase{"AtOnlyInSecondChunk", "abc", "@lx", "abc", "@lx"},
                      SeamCase{"ShortSecondChunk", "ab@", "l", "", "ab@l"},
                      SeamCase{"EmptySecondChunkNeverMoves", "ab@", "", "ab@", ""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MarkupCodes, CodeCutByTheChunkBoundaryIsResolvedWithTheSecondChunk) {
  MessageText text;
  text.chunk1 = std::string(32766, 'x') + "@";
  text.chunk2 = "lrest";
  // 32767 bytes in the first chunk plus 5 in the second.
  text.totalLength = 32772;
  int16_t width = resolveMarkupCodes(text, {ItemType::EmailMessage, 0, 5});
  EXPECT_EQ(width, 80);
  EXPECT_EQ(text.chunk1, std::string(32764, 'x'));
  // The two letters before the "@" came along with it, and "@l" became whole only after the move.
  EXPECT_EQ(text.chunk2, "xx\0\0rest"s);
}

TEST(MarkupCodes, BoldAtTheEndOfTheFirstChunkGoesByTheLengthRule) {
  // The byte behind the code is ordinary text in the second chunk, but
  // the first chunk ends after the code, so the code is removed there and
  // no "@" is left for the seam repair.
  MessageText text;
  text.chunk1 = std::string(32765, 'x') + "@b";
  text.chunk2 = "old";
  text.totalLength = 32770;
  // The second chunk starts with "o", so a scan that looked across the boundary would have kept
  // the code.
  EXPECT_EQ(resolveMarkupCodes(text, {ItemType::EmailMessage, 65, 5}), 65);
  EXPECT_EQ(text.chunk1, std::string(32765, 'x') + "\0\0"s);
  EXPECT_EQ(text.chunk2, "old");
}

}  // namespace
}  // namespace kestron
