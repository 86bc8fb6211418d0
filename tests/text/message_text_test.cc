#include "text/message_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "text_test_helpers.h"

namespace kestron {
namespace {

using namespace std::string_literals;
using testing::BodyRun;
using testing::crlfLines;
using testing::settingsFor;
using testing::writeBodies;
using testing::writeBody;

const std::string kCrLf = "\r\n";

// The reader stays at 0, so the bytes of "NEXT" are left for whatever is read next.
TEST(MessageTextLength, EmptyBodyGivesOneEmptyLine) {
  for (int16_t width : {int16_t{0}, int16_t{32}, int16_t{65}, int16_t{132}}) {
    BodyRun run = writeBodies("NEXT", {0}, settingsFor(ItemType::EmailMessage, width));
    EXPECT_EQ(run.document, kCrLf) << width;
    EXPECT_EQ(run.readerPosition, 0);
  }
}

TEST(MessageTextLength, NegativeLengthIsAnEmptyBody) {
  for (int16_t width : {int16_t{0}, int16_t{65}}) {
    BodyRun run =
        writeBodies("NEXT", {-1, INT32_MIN}, settingsFor(ItemType::ForumMessage, width));
    EXPECT_EQ(run.document, kCrLf + kCrLf) << width;
    EXPECT_EQ(run.readerPosition, 0);
  }
  BodyRun thread = writeBodies("NEXT", {-5}, settingsFor(ItemType::ForumThread, 65));
  EXPECT_EQ(thread.document, kCrLf + kCrLf + kCrLf);
}

TEST(MessageTextLength, AboveLargestBodyKeeps65534BytesAndSkipsTheRest) {
  std::string body(65534, 'x');
  body[32766] = 'A';  // the last byte of the first chunk
  body[32767] = 'B';  // the first byte of the second chunk
  std::string file = body + std::string(4466, 'y') + "NEXT";
  BodyRun run = writeBodies(file, {70000}, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document, body.substr(0, 32767) + kCrLf + body.substr(32767) + kCrLf);
  EXPECT_EQ(run.readerPosition, 70000);
}

TEST(MessageTextLength, SkipEndsAtTheEndOfTheFile) {
  std::string file(66000, 'x');
  BodyRun run = writeBodies(file, {70000}, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.readerPosition, 66000);
  EXPECT_EQ(run.document,
            file.substr(0, 32767) + kCrLf + file.substr(32767, 32767) + kCrLf);
}

TEST(MessageTextTruncated, FilledFromTheBytesPresent) {
  BodyRun run = writeBodies("abc def gh", {100}, settingsFor(ItemType::EmailMessage, 32));
  EXPECT_EQ(run.document, "abc def gh\r\n");
  EXPECT_EQ(run.readerPosition, 10);
}

TEST(MessageTextTruncated, UnfilledBodyShorterThanAChunkHasOneLineEnd) {
  std::string file(20000, 'x');
  BodyRun run = writeBodies(file, {40000}, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document, file + kCrLf);
  EXPECT_EQ(run.readerPosition, 20000);
}

TEST(MessageTextTruncated, UnfilledBodyInTheSecondChunkIsSplitAsUsual) {
  std::string file(35000, 'x');
  BodyRun run = writeBodies(file, {40000}, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document, file.substr(0, 32767) + kCrLf + file.substr(32767) + kCrLf);
}

TEST(MessageTextTruncated, LongFilledBodyEnds) {
  std::string file;
  while (file.size() < 40000) file += "word ";
  BodyRun run = writeBodies(file, {65000}, settingsFor(ItemType::EmailMessage, 32));
  EXPECT_EQ(run.document, crlfLines(testing::fillBody(file, 32).lines));
}

struct FilledCase {
  const char* name;
  std::string body;
  ItemType type;
  int16_t width;
  std::string document;
};

// A case prints as its name, so the test names CTest lists stay the same
// from run to run.
void PrintTo(const FilledCase& c, std::ostream* out) { *out << c.name; }

class FilledCases : public ::testing::TestWithParam<FilledCase> {};

TEST_P(FilledCases, WritesTheDocumentBytes) {
  const FilledCase& c = GetParam();
  EXPECT_EQ(writeBody(c.body, settingsFor(c.type, c.width)).document, c.document);
}

// 79 characters: it fits in one line of 80, but at 65 it breaks behind "columns", which ends in
// column 59, because "easily," would end in column 67.
const std::string kLongLine =
    "This message has long lines that go past sixty-five columns easily, yes "
    "indeed.";

INSTANTIATE_TEST_SUITE_P(
    MessageText, FilledCases,
    ::testing::Values(
        FilledCase{"BoldBeforeLineFeed", "Line one@b\nLine two", ItemType::EmailMessage,
                   65, "Line one\r\nLine two\r\n"},
        FilledCase{"BoldAndDoubleAt", "See @bold: 3 @@ 5 each.", ItemType::EmailMessage,
                   65, "See @bold: 3 @ 5 each.\r\n"},
        FilledCase{"BoldAtEnd", "x@b", ItemType::EmailMessage, 65, "x\r\n"},
        FilledCase{"BoldBeforeLastByte", "x@bz", ItemType::EmailMessage, 65, "xz\r\n"},
        FilledCase{"BoldBeforeTwoBytes", "x@bzy", ItemType::EmailMessage, 65,
                   "x@bzy\r\n"},
        FilledCase{"DoubleAtBeforeLetter", "a@@b", ItemType::EmailMessage, 65, "a@b\r\n"},
        FilledCase{"BoldBeforeLong", "@b@l", ItemType::EmailMessage, 65, "@b\r\n"},
        FilledCase{"LongAt65", "@l" + kLongLine, ItemType::EmailMessage, 65,
                   kLongLine + kCrLf},
        FilledCase{"LongUnderUnfilled", "@l" + kLongLine, ItemType::ForumMessage, 0,
                   kLongLine + kCrLf},
        FilledCase{"WithoutLongAt65", kLongLine, ItemType::EmailMessage, 65,
                   "This message has long lines that go past sixty-five "
                   "columns\r\neasily, yes indeed.\r\n"},
        FilledCase{"LongThenWordLongerThanLine", "@l" + std::string(85, 'x'),
                   ItemType::EmailMessage, 65,
                   kCrLf + std::string(80, 'x') + kCrLf + std::string(5, 'x') + kCrLf},
        FilledCase{"NulMarkersAt32",
                   "Price: 3 @@ 5 each, or 7 @@ 10 for the whole lot of them.",
                   ItemType::EmailMessage, 32,
                   "Price: 3 @ 5 each, or 7 @ 10 for\r\nthe whole lot of "
                   "them.\r\n"},
        FilledCase{
            "Width32", std::string(140, 'x'), ItemType::EnsStory, 32,
            crlfLines({std::string(32, 'x'), std::string(32, 'x'), std::string(32, 'x'),
                       std::string(32, 'x'), std::string(12, 'x')})},
        FilledCase{"Width132", std::string(140, 'x'), ItemType::EnsStory, 132,
                   std::string(132, 'x') + kCrLf + std::string(8, 'x') + kCrLf},
        FilledCase{"DisplayArticleUnderUnfilled", std::string(85, 'x'),
                   ItemType::DisplayArticle, 0,
                   std::string(80, 'x') + kCrLf + std::string(5, 'x') + kCrLf},
        FilledCase{"DisplayArticleUnder132", std::string(85, 'x'),
                   ItemType::DisplayArticle, 132,
                   std::string(80, 'x') + kCrLf + std::string(5, 'x') + kCrLf},
        FilledCase{"ThreadMessage", "Thread message.", ItemType::ForumThread, 65,
                   "Thread message.\r\n\r\n\r\n"},
        FilledCase{"ThreadMessageUnfilled", "Thread message.", ItemType::ForumThread, 0,
                   "Thread message.\r\n\r\n\r\n"},
        FilledCase{"UnfilledKeepsBytes", "a\tb\r\nc  \n", ItemType::EmailMessage, 0,
                   "a\tb\r\nc  \n\r\n"},
        FilledCase{"UnfilledDoubleAtKeepsMarker", "1 @@ 2", ItemType::EmailMessage, 0,
                   "1 @\0 2\r\n"s}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MessageTextTabWidth, BelowTwoUsesFiveInABodyFilledAt80) {
  const std::string expected = "ab   c    d\r\n";
  for (int16_t tabWidth : {int16_t{1}, int16_t{0}, int16_t{-3}}) {
    EXPECT_EQ(writeBody("@lab\tc\td", settingsFor(ItemType::EmailMessage, 0, tabWidth))
                  .document,
              expected)
        << tabWidth;
    EXPECT_EQ(writeBody("ab\tc\td", settingsFor(ItemType::DisplayArticle, 0, tabWidth))
                  .document,
              expected)
        << tabWidth;
  }
}

TEST(MessageTextTabWidth, LargeTabWidthSendsTheWordToTheNextLine) {
  EXPECT_EQ(writeBody("ab\tc", settingsFor(ItemType::EmailMessage, 65, 64)).document,
            "ab\r\nc\r\n");
}

// Under unfilled output a body of 40,000 bytes gets a line end behind its
// first chunk, or 3 bytes earlier when an "@" stands in that chunk's last
// three bytes.
struct SeamCase {
  const char* name;
  size_t atIndex;       // 0-based position of an "@", or npos
  char afterAt;         // the byte behind it
  size_t innerLineEnd;  // bytes before the inner line end
};

// A case prints as its name, so the test names CTest lists stay the same
// from run to run.
void PrintTo(const SeamCase& c, std::ostream* out) { *out << c.name; }

class UnfilledSeam : public ::testing::TestWithParam<SeamCase> {};

TEST_P(UnfilledSeam, PlacesTheInnerLineEnd) {
  const SeamCase& c = GetParam();
  std::string body(40000, 'x');
  if (c.atIndex != std::string::npos) {
    body[c.atIndex] = '@';
    body[c.atIndex + 1] = c.afterAt;
  }
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document,
            body.substr(0, c.innerLineEnd) + kCrLf + body.substr(c.innerLineEnd) + kCrLf);
  EXPECT_EQ(run.readerPosition, 40000);
}

// The case names count bytes from 1 and atIndex from 0, so byte 32765 is index 32764. The "x"
// behind each "@" makes no code, which shows that the move depends on the "@" alone.
INSTANTIATE_TEST_SUITE_P(
    MessageText, UnfilledSeam,
    ::testing::Values(SeamCase{"NoAt", std::string::npos, 'x', 32767},
                      SeamCase{"AtBeforeTheLastThree", 32763, 'x', 32767},
                      SeamCase{"AtByte32765", 32764, 'x', 32764},
                      SeamCase{"AtByte32766", 32765, 'x', 32764},
                      SeamCase{"AtByte32767", 32766, 'x', 32764}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MessageTextSeam, DoubleAtAcrossTheBoundaryGivesOneAt) {
  std::string body(40000, 'x');
  body[32766] = '@';
  body[32767] = '@';
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  std::string resolved = body;
  resolved[32767] = '\0';
  EXPECT_EQ(run.document,
            resolved.substr(0, 32764) + kCrLf + resolved.substr(32764) + kCrLf);
}

TEST(MessageTextSeam, DoubleAtInsideTheFirstChunkStillMovesItsAt) {
  std::string body(40000, 'x');
  body[32765] = '@';
  body[32766] = '@';
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  std::string resolved = body;
  resolved[32766] = '\0';
  EXPECT_EQ(run.document,
            resolved.substr(0, 32764) + kCrLf + resolved.substr(32764) + kCrLf);
}

TEST(MessageTextSeam, BoldEndingTheFirstChunkIsRemovedThere) {
  std::string body(40000, 'x');
  body[32765] = '@';
  body[32766] = 'b';
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  std::string resolved = body;
  resolved[32765] = resolved[32766] = '\0';
  EXPECT_EQ(run.document,
            resolved.substr(0, 32767) + kCrLf + resolved.substr(32767) + kCrLf);
}

// The code stands near the very end, at index 39990, yet it changes the first line too. Both
// chunks must therefore be resolved before the first byte is written.
TEST(MessageTextSeam, LongCodeInTheSecondChunkFillsTheWholeBodyAt80) {
  std::string body;
  while (body.size() < 39990) body += "word ";
  body += "@lend.";
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  std::string resolved = body;
  resolved[39990] = resolved[39991] = '\0';
  EXPECT_EQ(run.document, crlfLines(testing::fillBody(resolved, 80).lines));
  // Sixteen times "word " makes 80 columns; the last blank is trimmed, which leaves 79 characters
  // and the line end.
  EXPECT_EQ(run.document.substr(0, 81), body.substr(0, 79) + kCrLf);
}

// Neither chunk holds the whole code at first. Without the seam repair the width would stay 0 and
// the output would be unfilled.
TEST(MessageTextSeam, LongCodeCutByTheBoundaryFillsAt80) {
  std::string body(40000, 'x');
  body[32766] = '@';
  body[32767] = 'l';
  BodyRun run = writeBody(body, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document.substr(0, 82), std::string(80, 'x') + kCrLf);
}

TEST(MessageTextSequence, EachBodyStartsFromTheConfiguredWidth) {
  std::string first = "@lshort";
  std::string second(100, 'x');
  BodyRun run =
      writeBodies(first + second, {7, 100}, settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.document, "short\r\n" + second + kCrLf);
  EXPECT_EQ(run.readerPosition, 107);
}

TEST(MessageTextSequence, BodyAfterALongBodyReadsItsOwnLength) {
  std::string first(40000, 'x');
  std::string second = std::string(99, 'y') + "z";
  BodyRun run = writeBodies(first + second + "TAIL", {40000, 100},
                            settingsFor(ItemType::EmailMessage, 0));
  EXPECT_EQ(run.readerPosition, 40100);
  EXPECT_EQ(run.document, first.substr(0, 32767) + kCrLf + first.substr(32767) + kCrLf +
                              second + kCrLf);
}

// The document of each body written by a call of its own, one after the
// other.
std::string writtenOneByOne(const std::vector<std::string>& bodies,
                            const TextSettings& settings) {
  MemoryHost host;
  std::string documents;
  for (const std::string& body : bodies) {
    auto out = host.createFile("ONE.TXT");
    TextWriter document(ChannelKind::CreatedFile, *out);
    writeMessageText(body, settings, document);
    document.close();
    documents += host.file("ONE.TXT");
  }
  return documents;
}

// The document of all bodies written by one MessageTextWriter, each given
// to it by `write(writer, body, document)`.
template <typename Write>
std::string writtenByOneWriter(const std::vector<std::string>& bodies,
                               const TextSettings& settings, Write write) {
  MemoryHost host;
  auto out = host.createFile("ALL.TXT");
  {
    TextWriter document(ChannelKind::CreatedFile, *out);
    MessageTextWriter writer(settings);
    for (const std::string& body : bodies) write(writer, body, document);
    document.close();
  }
  return host.file("ALL.TXT");
}

// A writer kept for a whole thread hands each body's storage back and
// keeps its own buffers: no chunk, line or width of one body may reach the
// next. Bodies of two chunks, TABs, markers and "@l" follow short ones.
TEST(MessageTextSequence, OneWriterForManyBodiesWritesEachAsAFreshCall) {
  std::string twoChunks;
  for (int i = 0; twoChunks.size() < 40000; ++i) {
    twoChunks += "word" + std::to_string(i) + (i % 9 == 0 ? "\t" : " ");
  }
  const std::vector<std::string> bodies = {
      twoChunks + "@l", "ab\tc", "", std::string(70, 'y'), "x@@y @bz", twoChunks, "tail"};
  for (ItemType type : {ItemType::ForumThread, ItemType::EmailMessage}) {
    for (int16_t width : {int16_t{0}, int16_t{40}, int16_t{65}}) {
      TextSettings settings = settingsFor(type, width);
      std::string buffer;
      EXPECT_EQ(
          writtenByOneWriter(bodies, settings,
                             [&buffer](MessageTextWriter& writer, const std::string& body,
                                       TextWriter& document) {
                               buffer.assign(body);
                               writer.write(buffer, document);
                             }),
          writtenOneByOne(bodies, settings))
          << static_cast<int>(type) << " " << width;
    }
  }
}

// A body lent from a store file's window is resolved where it lies: the
// document must be the one a copy of the body gives, and every byte the
// markup step changed must be back when the call returns, also for codes
// at the seam of two chunks and for one writer kept for many bodies.
TEST(MessageTextLent, WritesWhatACopyWritesAndPutsEveryByteBack) {
  std::string filler;
  for (int i = 0; filler.size() < 32760; ++i) filler += "w" + std::to_string(i) + " ";
  filler.resize(32760);
  const std::vector<std::string> bodies = {
      "x@@y @bz @b\x01 @l tail @",
      "",
      "@",
      "@@",
      "@b",
      "ab\tc@@\n\n@b",
      filler + "abcd@@efgh" + std::string(300, 'q'),  // "@@" across the seam
      filler + "abcde@bfgh",                          // "@b" ending a chunk
      filler + "abcdef@" + "l" + filler,              // "@l" cut by the seam
      filler + "abc@lxyz" + filler};
  for (ItemType type :
       {ItemType::ForumThread, ItemType::EmailMessage, ItemType::DisplayArticle}) {
    for (int16_t width : {int16_t{0}, int16_t{32}, int16_t{65}}) {
      TextSettings settings = settingsFor(type, width);
      EXPECT_EQ(writtenByOneWriter(bodies, settings,
                                   [](MessageTextWriter& writer, const std::string& body,
                                      TextWriter& document) {
                                     std::string window = body;
                                     writer.writeLent(window, document);
                                     EXPECT_EQ(window, body)
                                         << "the lent bytes are put back";
                                   }),
                writtenOneByOne(bodies, settings))
          << static_cast<int>(type) << " " << width;
    }
  }
}

}  // namespace
}  // namespace kestron
