#include "text/line_filler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "text/byte_scan.h"
#include "text_test_helpers.h"

namespace kestron {
namespace {

using testing::fillBody;
using testing::FillCase;
using testing::FillCases;
using namespace std::string_literals;

std::string blanks(size_t n) { return std::string(n, ' '); }

// The final count tells two endings apart: "xy", one word filling all that is left, ends at 0,
// while "x y", whose last word stands behind a blank, ends at -1.
TEST_P(FillCases, GivesTheLinesByteForByte) {
  const FillCase& c = GetParam();
  testing::FilledBody filled = fillBody(c.body, c.width, c.tabWidth);
  EXPECT_EQ(filled.lines, c.lines);
  EXPECT_EQ(filled.finalRemaining, c.finalRemaining);
}

// The lengths sit on both sides of a limit at width 32. k32 fills the window exactly, and k31
// leaves its last byte for a blank. A TAB in column 1 fills 5 columns, so the byte examined behind
// it is byte 32 - 5 + 1 = 28. With k27 that byte is the last letter and the word moves on; with
// k26 the word has already ended and stays.
const std::string k32 = "abcdefghijklmnopqrstuvwxyzABCDEF";
const std::string k31 = k32.substr(0, 31);
const std::string k27 = "abcdefghijklmnopqrstuvwxyz!";
const std::string k26 = "abcdefghijklmnopqrstuvwxyz";

INSTANTIATE_TEST_SUITE_P(
    LineFiller, FillCases,
    ::testing::Values(
        FillCase{"TabExample",
                 "The quick brown fox\tjumps over the lazy dog and runs away.",
                 32,
                 5,
                 {"The quick brown fox" + blanks(6) + "jumps",
                  "over the lazy dog and runs away."},
                 -1},
        FillCase{"SeveralBodyLines",
                 "Dear reader,\n\tthis sentence is long enough to wrap at "
                 "thirty-two columns.\n\nBye",
                 32,
                 5,
                 {"Dear reader,", blanks(5) + "this sentence is long",
                  "enough to wrap at thirty-two", "columns.", "", "Bye"},
                 0},
        FillCase{"WordLongerThanLine",
                 "Supercalifragilisticexpialidocious-and-more-text is long",
                 32,
                 5,
                 {"Supercalifragilisticexpialidocio", "us-and-more-text is long"},
                 -1},
        FillCase{"EmptyBodyLine", "abc\n\ndef", 32, 5, {"abc", "", "def"}, 0},
        FillCase{"OnlyLineFeed", "\n", 32, 5, {""}, 0},
        FillCase{"EndingInLineFeed", "abc\n", 32, 5, {"abc"}, 0},
        FillCase{"FullWindowThenLineFeed", k32 + "\nnext", 32, 5, {k32, "", "next"}, 0},
        FillCase{"FullWindowWithBlanksUsesLineFeed",
                 "abcdefghij abcdefghij abcdefghij\nnext",
                 32,
                 5,
                 {"abcdefghij abcdefghij abcdefghij", "next"},
                 0},
        FillCase{"FullWordThenBlank", k32 + " next", 32, 5, {k32, " next"}, -1},
        FillCase{"BlankAsLastWindowByte", k31 + " next", 32, 5, {k31, "next"}, 0},
        FillCase{"TabInColumnFive", "abcd\tx", 32, 5, {"abcd" + blanks(6) + "x"}, -1},
        FillCase{"TabInColumnFour", "abc\tx", 32, 5, {"abc" + blanks(2) + "x"}, -1},
        FillCase{"TabInColumnSix", "abcde\tx", 32, 5, {"abcde" + blanks(5) + "x"}, -1},
        FillCase{
            "TabInColumnTen", "abcdefghi\tx", 32, 5, {"abcdefghi" + blanks(6) + "x"}, -1},
        FillCase{"TabThenWordReachingCheckChar", "\t" + k27, 32, 5, {"", k27}, 0},
        FillCase{"TabThenWordShortOfCheckChar", "\t" + k26, 32, 5, {blanks(5) + k26}, -1},
        FillCase{"WordBeforeTabDoesNotFit",
                 "one two\tthree\tfour\tfive\tsix\tseven",
                 32,
                 5,
                 {"one two   three     four", "five      six  seven"},
                 -1},
        FillCase{"NulMarkersTakeNoColumn",
                 "Price: 3 @\0 5 each, or 7 @\0 10 for the whole lot of them."s,
                 32,
                 5,
                 {"Price: 3 @ 5 each, or 7 @ 10 for", "the whole lot of them."},
                 -1},
        FillCase{"EmptyBody", "", 32, 5, {""}, 0},
        FillCase{"LastWordBehindBlank", "x y", 32, 5, {"x y"}, -1},
        FillCase{"WholeWindowWord", "xy", 32, 5, {"xy"}, 0},
        FillCase{"LargeTabWidthSendsWordOn", "ab\tc", 65, 64, {"ab", "c"}, 0},
        FillCase{"CrIsAWordCharacter", "ab\r cd\r", 32, 5, {"ab\r cd\r"}, -1},
        FillCase{"IndentationAfterLineFeedStays", "a\n   b", 32, 5, {"a", "   b"}, -1},
        FillCase{"LongWordAtWidestLine",
                 std::string(140, 'x'),
                 132,
                 5,
                 {std::string(132, 'x'), std::string(8, 'x')},
                 0},
        FillCase{"MarkersBeforeLongWord",
                 "\0\0"s + std::string(85, 'x'),
                 80,
                 5,
                 {"", std::string(80, 'x'), std::string(5, 'x')},
                 0}),
    [](const auto& p) { return std::string(p.param.name); });

// The word ends a built line looks for 16 bytes at a time: every byte
// value at every place of the 16, among letters and among blanks.
TEST(LineFillerScan, DelimiterMaskMarksBlanksTabsLineFeedsAndMarkersOnly) {
  for (char fill : {'x', ' '}) {
    for (int value = 0; value < 256; ++value) {
      for (size_t at = 0; at < 16; ++at) {
        std::string bytes(16, fill);
        bytes[at] = static_cast<char>(value);
        uint32_t expected = 0;
        for (size_t i = 0; i < 16; ++i) {
          char c = bytes[i];
          if (c == ' ' || c == '\t' || c == '\n' || c == '\0') expected |= 1u << i;
        }
        EXPECT_EQ(delimiterMask16(bytes.data()), expected) << value << " " << at;
      }
    }
  }
}

TEST(LineFillerRemaining, FollowsTheTableStepByStep) {
  std::string body = "ab cd\tef\ngh";
  int32_t remaining = static_cast<int32_t>(body.size());
  // "ab ", "cd" and its TAB, then "ef" and the LF that ends the line.
  EXPECT_EQ(nextLine(body, 32, 5, remaining), "ab cd     ef");
  // Nine of the eleven bytes are used, LF included, so the next call starts at "g".
  EXPECT_EQ(remaining, 2);
  EXPECT_EQ(nextLine(body, 32, 5, remaining), "gh");
  EXPECT_EQ(remaining, 0);
}

// Both end values must be harmless to call with again, and neither may be counted down further.
TEST(LineFillerRemaining, NothingRemainingGivesEmptyLineAndKeepsCount) {
  for (int32_t start : {0, -1}) {
    int32_t remaining = start;
    EXPECT_EQ(nextLine("abc", 32, 5, remaining), "");
    EXPECT_EQ(remaining, start);
  }
}

// The count is cut to the 7 bytes present; otherwise the start position, size minus count, would
// lie before the body.
TEST(LineFillerRemaining, CountAboveBodyLengthStartsAtTheBody) {
  int32_t remaining = 1000;
  EXPECT_EQ(nextLine("abc def", 32, 5, remaining), "abc def");
  EXPECT_EQ(remaining, -1);
}

TEST(LineFillerTabWidth, BelowTwoIsTakenAsFive) {
  const std::string body = "ab\tc\td";
  const std::vector<std::string> expected = fillBody(body, 80, 5).lines;
  // Pins the reference to literal text first, so the loop below cannot pass by comparing two
  // equally wrong results. The TABs in columns 3 and 7 run to columns 5 and 10.
  ASSERT_EQ(expected, std::vector<std::string>{"ab   c    d"});
  for (int32_t tabWidth : {1, 0, -1, -5, INT32_MIN}) {
    EXPECT_EQ(fillBody(body, 80, tabWidth).lines, expected) << tabWidth;
  }
}

// Column 3 plus INT32_MAX does not fit in 32 bits, so the stop must not be computed by a plain
// int32_t sum.
TEST(LineFillerTabWidth, HugeTabWidthEndsTheLineAtTheTab) {
  EXPECT_EQ(fillBody("ab\tcd", 32, INT32_MAX).lines,
            (std::vector<std::string>{"ab", "cd"}));
}

TEST(LineFillerWidth, OutOfRangeWidthsStillEnd) {
  for (int32_t width : {0, -1, INT32_MIN}) {
    testing::FilledBody filled = fillBody("ab c", width);
    EXPECT_EQ(filled.lines, (std::vector<std::string>{"a", "b", "", "c"})) << width;
    EXPECT_EQ(filled.finalRemaining, 0);
  }
  testing::FilledBody wide = fillBody("ab\tc", INT32_MAX, INT32_MAX / 2);
  EXPECT_EQ(wide.lines, (std::vector<std::string>{"ab", "c"}));
}

// Random bodies of the filler's interesting bytes, at every width.
std::string randomBody(std::mt19937& random, size_t length) {
  // The s suffix keeps the bytes behind the embedded NUL. Repeated blanks and TABs make them more
  // likely picks.
  static const std::string kBytes = "abcdefgh   \t\t\n\0\r@\xe9\xff"s;
  std::string body(length, ' ');
  for (char& c : body) c = kBytes[random() % kBytes.size()];
  return body;
}

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\0'; }

TEST(LineFillerProperties, EveryCallUsesBytesAndStaysInTheWidth) {
  std::mt19937 random(20240611);
  std::vector<std::string> bodies = {std::string(300, '\0'), std::string(300, '\t'),
                                     std::string(300, 'x')};
  for (int i = 0; i < 12; ++i) bodies.push_back(randomBody(random, random() % 700));
  for (const std::string& body : bodies) {
    for (int32_t width = 32; width <= 132; ++width) {
      for (int32_t tabWidth : {0, 2, 5, 8, width - 1, 300}) {
        int32_t remaining = static_cast<int32_t>(body.size());
        size_t calls = 0;
        do {
          int32_t before = remaining;
          std::string line = nextLine(body, width, tabWidth, remaining);
          ASSERT_LE(line.size(), static_cast<size_t>(width));
          ASSERT_TRUE(line.empty() || line.back() != ' ');
          for (char c : line) ASSERT_TRUE(c == ' ' || !isDelimiter(c));
          if (before > 0) {
            ASSERT_LT(remaining, before);
          }
          ASSERT_LE(++calls, body.size() + 1);
        } while (remaining > 0);
        EXPECT_GE(remaining, -1);
      }
    }
  }
}

// A whole body is written straight into the writer's buffer. Whatever the
// channel, whatever stands before it on the line and wherever the buffer
// fills, the document must hold exactly the lines one call at a time
// gives, and the writer must know its column afterwards.
std::string writtenAfterLead(ChannelKind kind, const std::string& body, int32_t width,
                             bool wholeBody) {
  MemoryHost host;
  std::unique_ptr<OutputFile> file = host.createFile("OUT").file;
  {
    TextWriter writer(kind, kind == ChannelKind::Console ? host.console() : *file);
    writer.text("lead:");
    writer.moveToColumn(10);
    std::string scratch;
    if (wholeBody) {
      writeFilledLines(body, width, 5, scratch, writer);
    } else {
      for (const std::string& line : fillBody(body, width).lines) writer.textLine(line);
    }
    writer.text("ab");
    writer.moveToColumn(30);
    writer.text("|");
  }
  return kind == ChannelKind::Console ? host.consoleOutput : host.file("OUT");
}

TEST(WholeBodyLines, AreTheSingleLinesOnEveryChannelAndAcrossTheBuffer) {
  std::mt19937 random(7);
  std::string words;
  while (words.size() < 65000) {
    words += std::string(1 + random() % 12, static_cast<char>('a' + random() % 26));
    words += random() % 9 == 0 ? "\n" : " ";
  }
  const std::string longWords = std::string(65000, 'w');
  const std::string table = "\tname\t12 @\0 3\n"s + words.substr(0, 3000);
  for (ChannelKind kind :
       {ChannelKind::CreatedFile, ChannelKind::AppendedFile, ChannelKind::Console}) {
    for (const std::string* body : {&std::as_const(words), &longWords, &table}) {
      for (int32_t width : {1, 15, 16, 17, 32, 65, 132}) {
        EXPECT_EQ(writtenAfterLead(kind, *body, width, true),
                  writtenAfterLead(kind, *body, width, false))
            << "channel " << static_cast<int>(kind) << " width " << width << " body of "
            << body->size() << " bytes";
      }
    }
  }
}

}  // namespace
}  // namespace kestron
