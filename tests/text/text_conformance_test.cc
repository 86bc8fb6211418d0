// Message text against the filling rules taken literally: a slow
// step-by-step model of nextLine (1-based positions, a line buffer of
// blanks, the window that grows at NUL markers and the byte examined
// behind it) compared with the filler on many random bodies at every
// width and tab width, tab stops at every column near the line end, the
// byte examined after several TABs, NUL markers at the window's end, the
// remaining count, and the markup codes at the seam of a long body.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "text/line_filler.h"
#include "text/message_text.h"
#include "filler_model.h"
#include "text_test_helpers.h"

namespace kestron {
namespace {

using namespace std::string_literals;
using reference::modelDocument;
using reference::modelNextLine;
using testing::BodyRun;
using testing::crlfLines;
using testing::fillBody;
using testing::FillCase;
using testing::FillCases;
using testing::settingsFor;
using testing::writeBody;

const std::string kCrLf = "\r\n";

std::string blanks(size_t n) { return std::string(n, ' '); }
std::string letters(size_t n) {
  std::string word;
  for (size_t i = 0; i < n; ++i) word += static_cast<char>('a' + i % 26);
  return word;
}

std::string visible(const std::string& bytes) {
  std::ostringstream out;
  for (char c : bytes) {
    switch (c) {
      case '\t':
        out << "<TAB>";
        break;
      case '\n':
        out << "<LF>";
        break;
      case '\0':
        out << "<NUL>";
        break;
      default:
        out << c;
    }
  }
  return out.str();
}

// Words of many lengths (some longer than any line), single and repeated
// blanks, TABs, LFs and NUL markers.
std::string randomBody(std::mt19937& random, int width) {
  std::string body;
  size_t length = static_cast<size_t>(random() % static_cast<unsigned>(3 * width));
  while (body.size() < length) {
    unsigned pick = random() % 16;
    if (pick < 7) {
      size_t word = 1 + random() % (pick == 0 ? 2u * static_cast<unsigned>(width) : 12u);
      body += letters(word);
    } else if (pick < 10) {
      body += blanks(1 + random() % 2);
    } else if (pick < 12) {
      body += '\t';
    } else if (pick < 13) {
      body += '\n';
    } else {
      body += std::string(1 + random() % 3, '\0');
    }
  }
  return body;
}

std::vector<std::string> modelLines(const std::string& body, int w, int b) {
  std::vector<std::string> lines;
  int32_t remaining = static_cast<int32_t>(body.size());
  do {
    lines.push_back(modelNextLine(body, w, b, remaining));
  } while (remaining > 0 && lines.size() <= body.size());
  return lines;
}

// The model itself gives the worked examples.
TEST(FillerModel, GivesTheWorkedExamples) {
  EXPECT_EQ(modelLines("The quick brown fox\tjumps over the lazy dog and runs "
                       "away.",
                       32, 5),
            (std::vector<std::string>{"The quick brown fox" + blanks(6) + "jumps",
                                      "over the lazy dog and runs away."}));
  EXPECT_EQ(
      modelLines("Dear reader,\n\tthis sentence is long enough to wrap "
                 "at thirty-two columns.\n\nBye",
                 32, 5),
      (std::vector<std::string>{"Dear reader,", blanks(5) + "this sentence is long",
                                "enough to wrap at thirty-two", "columns.", "", "Bye"}));
  EXPECT_EQ(modelLines("\t" + letters(27), 32, 5),
            (std::vector<std::string>{"", letters(27)}));
}

// Fills `body` with the model and with the four ways the filler is
// called (nextLine and fillLine line by line, writeFilledLines over the
// whole body into a document, FilledLines over the whole body line by
// line), and describes the first line where any
// differs from the model, or where a view points outside the body and the
// scratch buffer. Counts the lines given as views into the body.
struct Agreement {
  std::optional<std::string> difference;
  int views = 0;
};

bool within(std::string_view view, const std::string& storage) {
  return view.data() >= storage.data() &&
         view.data() + view.size() <= storage.data() + storage.size();
}

// The lines writeFilledLines writes, and what it leaves of `remaining`. A
// line never holds an LF, so each CR LF ends one.
struct WrittenLines {
  std::vector<std::string> lines;
  int32_t remaining;
};

WrittenLines writtenLines(const std::string& body, int w, int b, bool narrow) {
  MemoryHost host;
  std::string scratch;
  int32_t remaining = 0;
  {
    TextWriter document(ChannelKind::CreatedFile, host.createFile("OUT").file);
    remaining = narrow ? writeFilledLinesNarrow(body, w, b, scratch, document)
                       : writeFilledLines(body, w, b, scratch, document);
  }
  WrittenLines result{{}, remaining};
  const std::string written = host.file("OUT");
  std::string_view bytes = written;
  for (size_t end; (end = bytes.find("\r\n")) != std::string_view::npos;) {
    result.lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  if (!bytes.empty()) result.lines.emplace_back("(unended) " + std::string(bytes));
  return result;
}

// The lines FilledLines gives, each checked to lie in the body or the
// scratch buffer, and what it leaves of `remaining`.
// Batches of one to five lines, by turns, so that a batch ends anywhere.
WrittenLines cursorLines(const std::string& body, int w, int b) {
  std::string scratch;
  FilledLines lines(body, w, b, scratch);
  WrittenLines result{{}, static_cast<int32_t>(body.size())};
  FilledLine batch[5];
  size_t capacity = 1;
  while (size_t count = lines.next(batch, capacity)) {
    for (size_t k = 0; k < count; ++k) {
      std::string_view line = batch[k].text;
      // Only the batch's last line may be built in the scratch buffer.
      bool inPlace =
          line.empty() || within(line, body) || (k + 1 == count && within(line, scratch));
      result.lines.push_back(inPlace ? std::string(line) : "(outside) ");
      result.remaining = batch[k].remaining;
    }
    capacity = capacity % 5 + 1;
  }
  return result;
}

Agreement agreeWithModel(const std::string& body, int w, int b, int maxCalls) {
  Agreement result;
  int32_t modelRemaining = static_cast<int32_t>(body.size());
  int32_t remaining = modelRemaining;
  int32_t viewRemaining = modelRemaining;
  std::string scratch;
  WrittenLines filled = writtenLines(body, w, b, false);
  // The 16-byte search alone must find the same lines as the widest one.
  WrittenLines narrow = writtenLines(body, w, b, true);
  if (narrow.lines != filled.lines || narrow.remaining != filled.remaining) {
    result.difference = "width " + std::to_string(w) + " tab width " + std::to_string(b) +
                        " body [" + visible(body) +
                        "]: the 16-byte search writes other lines";
    return result;
  }
  int32_t filledRemaining = filled.remaining;
  WrittenLines cursor = cursorLines(body, w, b);
  auto describe = [&](int call, const std::string& expected, const std::string& actual,
                      std::string_view view) {
    std::string got = call < static_cast<int>(filled.lines.size())
                          ? filled.lines[static_cast<size_t>(call)]
                          : "(none)";
    return "width " + std::to_string(w) + " tab width " + std::to_string(b) + " body [" +
           visible(body) + "] call " + std::to_string(call) + ": expected [" +
           visible(expected) + "] remaining " + std::to_string(modelRemaining) +
           ", got [" + visible(actual) + "] remaining " + std::to_string(remaining) +
           ", view [" + visible(std::string(view)) + "] remaining " +
           std::to_string(viewRemaining) + ", written [" + visible(got) + "] finally " +
           std::to_string(filledRemaining);
  };
  int call = 0;
  do {
    std::string expected = modelNextLine(body, w, b, modelRemaining);
    std::string actual = nextLine(body, w, b, remaining);
    std::string_view view = fillLine(body, w, b, viewRemaining, scratch);
    bool inPlace = view.empty() || within(view, body) || within(view, scratch);
    result.views += !view.empty() && within(view, body);
    bool sameFilled = call < static_cast<int>(filled.lines.size()) &&
                      filled.lines[static_cast<size_t>(call)] == expected &&
                      call < static_cast<int>(cursor.lines.size()) &&
                      cursor.lines[static_cast<size_t>(call)] == expected;
    if (expected != actual || modelRemaining != remaining || expected != view ||
        modelRemaining != viewRemaining || !inPlace || !sameFilled) {
      result.difference = describe(call, expected, actual, view);
      return result;
    }
  } while (++call < maxCalls && modelRemaining > 0);
  if (modelRemaining <= 0 && (filled.lines.size() != static_cast<size_t>(call) ||
                              filledRemaining != modelRemaining ||
                              cursor.lines.size() != static_cast<size_t>(call) ||
                              cursor.remaining != modelRemaining)) {
    result.difference = describe(call, "(end)", "(end)", {});
  }
  return result;
}

// Bodies made mostly of TABs and markers, where the examined byte and the
// window's growth matter most.
TEST(FillerModel, AgreesOnTabAndMarkerHeavyBodies) {
  std::mt19937 random(4242);
  const std::string pieces[] = {
      "\t", "\t\t", std::string(1, '\0'), std::string(2, '\0'), " ",
      "\n", "ab",   letters(7),           letters(31),          letters(40)};
  int differences = 0;
  for (int w : {32, 33, 40, 64, 65, 80, 131, 132}) {
    for (int b = 2; b <= w - 1; ++b) {
      for (int round = 0; round < 20; ++round) {
        std::string body;
        size_t length = random() % static_cast<unsigned>(2 * w);
        while (body.size() < length) body += pieces[random() % 10];
        Agreement agreement = agreeWithModel(body, w, b, 2000);
        if (agreement.difference && ++differences <= 5) {
          ADD_FAILURE() << *agreement.difference;
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Lines built step by step put short words and the blanks of a TAB in 16
// bytes at a time where the body holds them, and look for their word ends
// 16 bytes at a time while the window does: words ending at the body's end
// or a few bytes before it, TABs running 15 to 18 columns and words across
// the window's last 16 bytes all give the model's lines.
TEST(FillerModel, AgreesWhereBuiltLinesEndNearTheBodyOrTakeLongTabs) {
  const std::string nul(1, '\0');
  int differences = 0;
  for (int w : {32, 65, 80, 132}) {
    for (int b : {2, 5, 15, 16, 17, 18, 31}) {
      for (size_t tail = 0; tail <= 20; ++tail) {
        const std::string word = letters(tail);
        for (const std::string& body :
             {"\t" + word, "ab" + nul + word, "ab\t" + word + " " + letters(3),
              word + "\t\t" + "x", word + nul + nul + "\n\nab" + nul,
              letters(static_cast<size_t>(w) - tail) + "\t" + word,
              "\t" + letters(static_cast<size_t>(w) - 16) + " " + word + " " + word}) {
          Agreement agreement = agreeWithModel(body, w, b, 2000);
          if (agreement.difference && ++differences <= 5) {
            ADD_FAILURE() << *agreement.difference;
          }
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// The lines of both, called as the writer calls them; the first difference
// is reported with the body that shows it.
TEST(FillerModel, AgreesOnRandomBodiesAtEveryWidthAndTabWidth) {
  std::mt19937 random(1979);
  int differences = 0;
  for (int w = 32; w <= 132; ++w) {
    for (int b = 2; b <= w - 1; ++b) {
      for (int round = 0; round < 3; ++round) {
        std::string body = randomBody(random, w);
        Agreement agreement = agreeWithModel(body, w, b, 2000);
        if (agreement.difference && ++differences <= 5) {
          ADD_FAILURE() << *agreement.difference;
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Long stretches of text without TAB and marker, where the filler takes
// its shortcut, now and then broken by one; with the control bytes next to
// LF in value, CR, and high bytes, so that every byte value meets the
// wide scans at every place in a word. Every way of asking for a line
// must agree with the model, and a line that is a run of the body must be
// a view into it.
std::string randomPlainBody(std::mt19937& random, int width) {
  static const std::string kRare[] = {"\t",   std::string(1, '\0'),
                                      "\x01", "\x08",
                                      "\x0b", "\x0c",
                                      "\r",   "\x1f",
                                      "\x7f", "\x80",
                                      "\x8a", "\x8b",
                                      "\xff"};
  std::string body;
  size_t length = random() % static_cast<unsigned>(8 * width);
  while (body.size() < length) {
    auto pick = static_cast<unsigned>(random() % 40);
    if (pick < 28) {
      size_t word = 1 + random() % (pick == 0 ? 2u * static_cast<unsigned>(width) : 9u);
      body += letters(word);
    } else if (pick < 35) {
      body += blanks(1 + random() % 3);
    } else if (pick < 38) {
      body += '\n';
    } else if (pick < 39) {
      body += kRare[random() % 13];
    } else {
      body += static_cast<char>(random() % 256);
    }
  }
  return body;
}

TEST(FillerModel, AgreesOnLongPlainRunsAndGivesViews) {
  std::mt19937 random(5151);
  int differences = 0;
  int views = 0;
  for (int w = 32; w <= 132; ++w) {
    for (int round = 0; round < 12; ++round) {
      int b = 2 + static_cast<int>(random() % static_cast<unsigned>(w - 2));
      std::string body = randomPlainBody(random, w);
      Agreement agreement = agreeWithModel(body, w, b, 4000);
      views += agreement.views;
      if (agreement.difference && ++differences <= 5) {
        ADD_FAILURE() << *agreement.difference;
      }
    }
  }
  EXPECT_EQ(differences, 0);
  EXPECT_GT(views, 5000);
}

// A word of c - 1 letters, a TAB in column c and "x". The TAB runs to
// stop = ((c + B) div B) x B. The "x" stays on the line only when it lands
// at least one column before the line's end: at stop + 1 = W the byte
// examined behind the TAB (window position W - tabFill + 1) is the "x"
// itself, at stop = W the line is full, beyond W the TAB ends the line.
TEST(FillerTabStops, EveryColumnForTabWidthsTwoToEight) {
  for (int32_t w : {32, 65}) {
    for (int32_t b = 2; b <= 8; ++b) {
      for (int32_t c = 1; c <= w; ++c) {
        std::string word = std::string(static_cast<size_t>(c - 1), 'a');
        std::string body = word + "\tx";
        int32_t stop = ((c + b) / b) * b;
        std::vector<std::string> expected;
        int32_t finalRemaining = 0;
        if (c < w && stop <= w - 2) {
          expected = {word + blanks(static_cast<size_t>(stop - c + 1)) + "x"};
          finalRemaining = -1;
        } else {
          expected = {word, "x"};
        }
        testing::FilledBody filled = fillBody(body, w, b);
        EXPECT_EQ(filled.lines, expected)
            << "width " << w << " tab width " << b << " column " << c;
        EXPECT_EQ(filled.finalRemaining, finalRemaining)
            << "width " << w << " tab width " << b << " column " << c;
      }
    }
  }
}

TEST(FillerTabStops, ColumnsOfTheExampleWithTabWidthFive) {
  // A TAB in column 1 to 4 resumes in 6, in 5 and 6 to 9 in 11, in 10 in 16.
  const int resumes[] = {0, 6, 6, 6, 6, 11, 11, 11, 11, 11, 16};
  for (int c = 1; c <= 10; ++c) {
    std::string body = std::string(static_cast<size_t>(c - 1), 'q') + "\tz";
    std::vector<std::string> expected = {std::string(static_cast<size_t>(c - 1), 'q') +
                                         blanks(static_cast<size_t>(resumes[c] - c)) +
                                         "z"};
    EXPECT_EQ(fillBody(body, 32, 5).lines, expected) << c;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Conformance, FillCases,
    ::testing::Values(
        // Two TABs (B 5): tabFill 10, the byte examined is window byte 23.
        // A word ending at byte 22 is placed at column 11; one more letter
        // puts the examined byte inside the word, which goes on.
        FillCase{"TwoTabsWordShortOfCheckChar",
                 "\t\t" + letters(20),
                 32,
                 5,
                 {blanks(10) + letters(20)},
                 -1},
        FillCase{"TwoTabsWordReachingCheckChar",
                 "\t\t" + letters(21),
                 32,
                 5,
                 {"", letters(21)},
                 0},
        // Three TABs of 2 columns each (B 3): tabFill 6, examined byte 27.
        FillCase{"ThreeTabsShortOfCheckChar",
                 "a\tb\tc\t" + letters(20),
                 32,
                 3,
                 {"a  b  c  " + letters(20)},
                 -1},
        FillCase{"ThreeTabsReachingCheckChar",
                 "a\tb\tc\t" + letters(21),
                 32,
                 3,
                 {"a  b  c", letters(21)},
                 0},
        // A blank copied with its word does not change the byte examined
        // after a TAB: byte 23 is the blank, so "yy" is judged complete but
        // does not fit behind column 31.
        FillCase{"BlankAfterTabsKeepsCheckChar",
                 "\t\t" + letters(20) + " yy",
                 32,
                 5,
                 {blanks(10) + letters(20), "yy"},
                 0},
        // The marker at window byte 32 moves windowPos past the width: the
        // line ends although the window has grown by the next marker.
        FillCase{"MarkerAtTheWindowsEnd",
                 std::string(30, 'a') + " " + std::string(3, '\0') + "xyz",
                 32,
                 5,
                 {std::string(30, 'a'), "xyz"},
                 -1},
        // Five markers grow the window to 37 bytes; the byte behind it is
        // the blank, so the 32 letters are placed and the blank used up.
        FillCase{"MarkersGrowTheWindow",
                 std::string(5, '\0') + letters(32) + " end",
                 32,
                 5,
                 {letters(32), "end"},
                 0},
        FillCase{"MarkerLetsAWordReachTheLastColumn",
                 "ab\0"s + std::string(30, 'c') + " next",
                 32,
                 5,
                 {"ab" + std::string(30, 'c'), "next"},
                 0},
        FillCase{"MarkersFillingTheWindow",
                 std::string(40, '\0') + "abc",
                 32,
                 5,
                 {"", "abc"},
                 -1},
        // The remaining count ends at -1 whenever the rest of a window places the last
        // bytes, even nothing behind a trailing blank.
        FillCase{"TrailingBlank", "ab ", 32, 5, {"ab"}, -1},
        FillCase{"LastWordBehindMarker", "ab\0c"s, 32, 5, {"abc"}, -1},
        FillCase{"TrailingMarker", "ab\0"s, 32, 5, {"ab"}, -1},
        FillCase{"LastWordAfterFullLine",
                 std::string(31, 'x') + " yy",
                 32,
                 5,
                 {std::string(31, 'x'), "yy"},
                 0},
        FillCase{"LastWordBehindBlankOnSecondLine",
                 std::string(31, 'x') + " yy zz",
                 32,
                 5,
                 {std::string(31, 'x'), "yy zz"},
                 -1},
        FillCase{"LineFeedLast", "ab cd\n", 32, 5, {"ab cd"}, 0},
        FillCase{"WordExactlyTheWindowAtTheEnd",
                 "ab " + letters(29),
                 32,
                 5,
                 {"ab " + letters(29)},
                 -1},
        // A whole window of one word keeps the LF behind it; a word behind a blank uses
        // it up.
        FillCase{
            "FullWindowKeepsLineFeed", letters(32) + "\n", 32, 5, {letters(32), ""}, 0},
        // CR is a word character and a trailing CR is not trimmed.
        FillCase{"TrailingCrStays", "ab\r  \ncd", 32, 5, {"ab\r", "cd"}, 0},
        // Blanks are placed one by one like words: the first line takes
        // the window's 131 blanks, the other 69 indent the "b".
        FillCase{
            "RunOfBlanks", "a" + blanks(200) + "b", 132, 5, {"a", blanks(69) + "b"}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// "@l" only in the second chunk fills the whole body at 80 columns, also
// under width 0: 499 lines of 80 letters and the last 78 before the code.
TEST(MessageTextConformance, LongCodeOnlyInTheSecondChunk) {
  std::string body = std::string(39998, 'x') + "@l";
  std::vector<std::string> lines(499, std::string(80, 'x'));
  lines.push_back(std::string(78, 'x'));
  for (int16_t width : {int16_t{0}, int16_t{32}, int16_t{65}}) {
    EXPECT_EQ(writeBody(body, settingsFor(ItemType::EmailMessage, width)).document,
              crlfLines(lines))
        << width;
  }
}

// Unfilled output of a body of 40,000 bytes with codes around the seam:
// `resolved` holds the bytes written, `innerLineEnd` the number of bytes
// before the line end inside them.
struct SeamCase {
  const char* name;
  size_t at;  // 0-based position of `codes` in the body
  std::string codes;
  std::vector<size_t> markers;  // 0-based positions that become byte 0
  size_t innerLineEnd;
};

// A case prints as its name, so the test names CTest lists stay the same
// from run to run.
void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.name; }

class UnfilledSeamCodes : public ::testing::TestWithParam<SeamCase> {};

TEST_P(UnfilledSeamCodes, WritesTheResolvedBytes) {
  const SeamCase& c = GetParam();
  std::string body(40000, 'x');
  body.replace(c.at, c.codes.size(), c.codes);
  std::string resolved = body;
  for (size_t m : c.markers) resolved[m] = '\0';
  BodyRun run = writeBody(body, settingsFor(ItemType::ForumMessage, 0));
  EXPECT_EQ(run.document, resolved.substr(0, c.innerLineEnd) + kCrLf +
                              resolved.substr(c.innerLineEnd) + kCrLf);
}

INSTANTIATE_TEST_SUITE_P(
    Conformance, UnfilledSeamCodes,
    ::testing::Values(
        // "@" is the last byte of chunk 1, "b" and an LF begin chunk 2: the
        // 3 bytes move and the code is removed with chunk 2.
        SeamCase{"BoldCutByTheSeamBeforeLineFeed", 32766, "@b\n", {32766, 32767}, 32764},
        SeamCase{"BoldCutByTheSeamBeforeText", 32766, "@bA", {}, 32764},
        // "@b" with only the chunk's last byte behind it goes by the length
        // rule, though that byte is text; no "@" is left to move.
        SeamCase{"BoldBeforeTheLastByteOfChunkOne", 32764, "@by", {32764, 32765}, 32767},
        // Two bytes behind "@b": it stays, and its "@" is 4th from the end.
        SeamCase{"BoldStaysBeforeTheSeam", 32763, "@byz", {}, 32767},
        // "@@" ending chunk 1: its "@" moves, and the "b" behind the pair
        // does not start a code with the marker.
        SeamCase{"DoubleAtThenBoldLetterAcrossTheSeam", 32765, "@@b\n", {32766}, 32764},
        // "@" first of the last 3, then "@" at 32767 left by the scan:
        // all 3 bytes move and the "@" pairs with the first byte of chunk 2.
        SeamCase{"FourAtsAcrossTheSeam", 32764, "@@@@", {32765, 32767}, 32764},
        SeamCase{"AtLastThenDoubleAtInChunkTwo", 32766, "@@b\n", {32767}, 32764},
        // An "@" that starts no code, first of the last 3, moves too.
        SeamCase{"AtFirstOfTheLastThreeWithoutCode", 32764, "@zz", {}, 32764}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MessageTextConformance, LongCodeEndingChunkOneFillsWithoutMovingBytes) {
  std::string body(40000, 'x');
  body[32764] = '@';
  body[32765] = 'l';
  // "@l" is resolved in chunk 1 and leaves no "@" to move; the body is
  // filled at 80. 409 windows of 80 letters hold bytes 1 to 32,720. The
  // next window holds the markers at its positions 45 and 46 and grows to
  // byte 32,802; the byte behind it is a letter, so the 36 letters behind
  // the markers go on: the line is 44 letters and uses 46 bytes. The
  // remaining 7,234 letters give 90 lines of 80 and one of 34.
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  std::vector<std::string> lines(409, std::string(80, 'x'));
  lines.push_back(std::string(44, 'x'));
  for (int i = 0; i < 90; ++i) lines.push_back(std::string(80, 'x'));
  lines.push_back(std::string(34, 'x'));
  EXPECT_EQ(run.document, crlfLines(lines));
}

std::string randomMarkedBody(std::mt19937& random, size_t length) {
  static const std::string kPieces[] = {"@",    "@b",   "@l",   "@@",   "b",
                                        "l",    "\n",   "\r",   " ",    "\t",
                                        "word", "\x1f", "\x7f", "\xe9", "x"};
  std::string body;
  while (body.size() < length) body += kPieces[random() % 15];
  return body;
}

TEST(MessageTextModel, AgreesOnRandomBodiesWithCodes) {
  std::mt19937 random(31337);
  const ItemType types[] = {ItemType::EmailMessage, ItemType::ForumThread,
                            ItemType::DisplayArticle};
  int differences = 0;
  for (int round = 0; round < 3000 && differences < 5; ++round) {
    std::string body = randomMarkedBody(random, random() % 200);
    ItemType type = types[random() % 3];
    int16_t widths[] = {0, 32, 65, 132};
    int16_t width = widths[random() % 4];
    int16_t tab = static_cast<int16_t>(2 + random() % 30);
    std::string expected = modelDocument(body, type, width, tab);
    std::string actual = writeBody(body, settingsFor(type, width, tab)).document;
    if (expected != actual) {
      ++differences;
      ADD_FAILURE() << "width " << width << " tab " << tab << " body [" << visible(body)
                    << "]: expected [" << visible(expected) << "] got ["
                    << visible(actual) << "]";
    }
  }
}

TEST(MessageTextModel, AgreesAroundTheSeamOfLongBodies) {
  std::mt19937 random(2718);
  int differences = 0;
  for (int round = 0; round < 400 && differences < 5; ++round) {
    size_t length = 32767 + 1 + random() % 40;
    std::string body = std::string(32755, 'x') + randomMarkedBody(random, 40);
    body.resize(length, 'y');
    int16_t width = round % 4 == 0 ? int16_t{65} : int16_t{0};
    std::string expected = modelDocument(body, ItemType::EmailMessage, width, 5);
    std::string actual =
        writeBody(body, settingsFor(ItemType::EmailMessage, width)).document;
    if (expected != actual) {
      ++differences;
      ADD_FAILURE() << "width " << width << " seam bytes [" << visible(body.substr(32755))
                    << "]";
    }
  }
}

}  // namespace
}  // namespace kestron
