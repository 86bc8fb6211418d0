// Flowed lines (format=flowed, DelSp=yes) of filled bodies and the stored
// lines of unfilled ones: soft and hard line ends, stuffing, the signature
// mark, stored bytes 0 and removed codes, and the filler's whole-body path
// for plain bodies against the lines made one at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "text/flowed_lines.h"
#include "text/line_filler.h"

namespace kestron {
namespace {

// A plain body: every byte printable ASCII, a TAB, an LF or a NUL marker,
// so that its filled lines are their own UTF-8 text.
bool isPlainBody(std::string_view body) {
  for (char c : body) {
    auto u = static_cast<unsigned char>(c);
    if (!(u >= 32 && u < 127) && u != '\t' && u != '\n' && u != 0) return false;
  }
  return true;
}

// Whether the filler, both ways, takes `body` as plain.
bool fillerTakesAsPlain(std::string_view body) {
  std::string scratch, wide, narrow;
  bool byWide = putFlowedBodyLines(body, 40, 5, scratch, wide, 0, false).has_value();
  bool byNarrow =
      putFlowedBodyLinesNarrow(body, 40, 5, scratch, narrow, 0, false).has_value();
  EXPECT_EQ(byWide, byNarrow) << "[" << body << "]";
  return byWide;
}

// The filler takes a body as plain when every byte is printable ASCII, a
// TAB, an LF or a NUL marker: every byte value, alone among letters at
// each place around the steps of its search (64 bytes, 32, 16, then one by
// one).
TEST(FlowedLines, APlainBodyIsFoundWhereverItsOddByteIs) {
  EXPECT_TRUE(fillerTakesAsPlain(std::string("words, TAB\tLF\nand\0markers", 26)));
  EXPECT_FALSE(fillerTakesAsPlain(std::string(40, 'a') + "\x82"));
  EXPECT_FALSE(fillerTakesAsPlain(std::string(40, 'a') + "\r\n"));
  EXPECT_FALSE(fillerTakesAsPlain("\x1b"));
  const size_t lengths[] = {1, 15, 16, 17, 63, 64, 65, 127, 128, 130, 200};
  for (size_t length : lengths) {
    const size_t places[] = {0,  15, 16,  31,  32,  33,        63,
                             64, 65, 100, 127, 128, length - 1};
    EXPECT_TRUE(fillerTakesAsPlain(std::string(length, 'a')));
    for (size_t place : places) {
      if (place >= length) continue;
      for (int value = 0; value < 256; ++value) {
        std::string body(length, 'a');
        body[place] = static_cast<char>(value);
        const bool plain =
            (value >= 32 && value < 127) || value == 0 || value == '\t' || value == '\n';
        ASSERT_EQ(fillerTakesAsPlain(body), plain)
            << "byte " << value << " at " << place << " of " << length;
      }
    }
  }
}

TEST(FlowedLines, BrokenLinesEndSoftAndStoredLineEndsStayHard) {
  struct Case {
    std::string body;
    int width;
    std::string lines;
  };
  const Case cases[] = {
      {"", 32, "\n"},
      {"one line", 32, "one line\n"},
      // A break at a blank keeps the blank and adds the soft space.
      {"The quick brown fox jumps over the lazy dog", 32,
       "The quick brown fox jumps over  \nthe lazy dog\n"},
      // A word cut at the line's end joins whole again.
      {std::string(40, 'w'), 32,
       std::string(32, 'w') + " \n" + std::string(8, 'w') + "\n"},
      // Stored line ends, trailing blanks of a stored line, an empty line.
      {"abc   \n\ndef\n", 32, "abc\n\ndef\n"},
      // Lines beginning with a blank, ">" or "From " are stuffed.
      {" indent\n>quote\nFrom here\nFromage", 32,
       "  indent\n >quote\n From here\nFromage\n"},
      // Every stored CR shows, one that ends a line too, which keeps the
      // blanks before it from making the line soft.
      {"a\r\nb\rc", 32,
       "a\xE2\x99\xAA\nb\xE2\x99\xAA"
       "c\n"},
      {"text  \r\nnext", 32, "text  \xE2\x99\xAA\nnext\n"},
      // A break behind a blank and a removed code keeps the blank.
      {std::string(28, 'x') + " " + std::string(2, '\0') + "yyyyyy", 32,
       std::string(28, 'x') + "  \nyyyyyy\n"},
      // Broken lines of blanks, of a TAB, of removed codes only keep their
      // columns, and begin with the stuffing space.
      {"ab" + std::string(70, ' ') + "cd", 32,
       "ab" + std::string(31, ' ') + "\n " + std::string(33, ' ') + "\n " +
           std::string(8, ' ') + "cd\n"},
      {"\t" + std::string(30, 'w'), 32,
       std::string(7, ' ') + "\n" + std::string(30, 'w') + "\n"},
      {std::string(2, '\0') + std::string(40, 'v'), 32,
       "  \n" + std::string(32, 'v') + " \n" + std::string(8, 'v') + "\n"},
      // "From" broken behind its blank begins "From " as written.
      {"From " + std::string(40, 'f'), 32,
       " From  \n" + std::string(32, 'f') + " \n" + std::string(8, 'f') + "\n"},
      {"From\nFrom", 32, "From\nFrom\n"},
      // Written "-- ", a broken line would read as a signature mark: the
      // next line goes on in it.
      {"--" + std::string(2, '\0') + std::string(40, 'y'), 32,
       "--" + std::string(32, 'y') + " \n" + std::string(8, 'y') + "\n"},
      // The signature mark keeps its space.
      {"text\n-- \nAnn", 32, "text\n-- \nAnn\n"},
      {"caf\x82 ol\x82", 32, "caf\xC3\xA9 ol\xC3\xA9\n"},
      // A body that ends in a blank ends with a hard line.
      {"ends in a blank ", 32, "ends in a blank\n"},
      {"a b ", 3, "a b\n"},
      // A break that used up more blanks than are written at once.
      {"ab" + std::string(30, ' ') + "cd", 32, "ab" + std::string(31, ' ') + "\ncd\n"},
      // A line with a TAB is built apart from the body.
      {"\tx\xFFy z", 32, "      x\xC2\xA0y z\n"},
  };
  for (const Case& c : cases) {
    std::string scratch, out;
    appendFlowedLines(c.body, c.width, 5, scratch, out);
    EXPECT_EQ(out, c.lines) << c.body;
    // Written into room kept from an earlier, longer body, the lines are
    // the same and the bytes behind them are left alone, but for the up
    // to 16 blanks the filler may put down past the end.
    std::string room(3000, '#');
    size_t end = putFlowedLines(c.body, c.width, 5, scratch, room, 0);
    EXPECT_EQ(room.substr(0, end), c.lines) << c.body;
    EXPECT_EQ(room.size(), 3000u);
    EXPECT_EQ(room.find_first_not_of('#', end + 16), std::string::npos);
  }
}

// The flowed lines of a plain body as the filler makes them going through
// the whole body (with 32-byte vectors where the processor has them, and
// with 16-byte ones) against the same lines made one at a time, the way
// every body can take: byte for byte, with both line ends, written from a
// position inside kept room without a byte in front of them or behind
// them changed, and into room that has to grow.
std::string flowedOneAtATime(const std::string& body, int width,
                             std::string_view lineEnd) {
  std::string scratch, room;
  size_t end = putFlowedLinesOfAnyBody(body, width, 5, scratch, room, 0, lineEnd);
  return room.substr(0, end);
}

void expectFlowedBodyLinesAsOneAtATime(const std::string& body, int width) {
  for (bool crLf : {false, true}) {
    const std::string_view lineEnd = crLf ? "\r\n" : "\n";
    const std::string expected = flowedOneAtATime(body, width, lineEnd);
    {
      // Made from the bytes each line used, as a line holding a stored byte
      // 0 is made, the lines are the filler's.
      std::string scratch, room;
      size_t made =
          putFlowedLinesFromUsedBytes(body, width, 5, scratch, room, 0, lineEnd);
      ASSERT_EQ(room.substr(0, made), expected)
          << "width " << width << " body [" << body << "] from the bytes used";
    }
    // Whichever way putFlowedLines takes, its lines are these.
    std::string scratch, room;
    size_t made = putFlowedLines(body, width, 5, scratch, room, 0, lineEnd);
    ASSERT_EQ(room.substr(0, made), expected)
        << "width " << width << " body [" << body << "]";
    for (bool narrow : {false, true}) {
      auto put = narrow ? putFlowedBodyLinesNarrow : putFlowedBodyLines;
      // Kept room, large enough: nothing outside the lines is written.
      std::string kept(7 + 6 * body.size() + 400, '#');
      std::optional<size_t> end = put(body, width, 5, scratch, kept, 7, crLf);
      // The filler tells a body that is not plain.
      ASSERT_EQ(end.has_value(), isPlainBody(body))
          << "width " << width << (narrow ? " narrow" : "") << " body [" << body << "]";
      if (!end) continue;
      ASSERT_EQ(kept.substr(7, *end - 7), expected)
          << "width " << width << (crLf ? " CR LF" : " LF") << (narrow ? " narrow" : "")
          << " body [" << body << "]";
      EXPECT_EQ(kept.find_first_not_of('#'), size_t{7});
      EXPECT_EQ(kept.find_first_not_of('#', *end), std::string::npos);
      EXPECT_EQ(kept.size(), 7 + 6 * body.size() + 400);
      // Room too small for the first line.
      std::string small(3, '#');
      end = put(body, width, 5, scratch, small, 3, crLf);
      ASSERT_TRUE(end.has_value());
      ASSERT_EQ(small.substr(0, 3), "###");
      ASSERT_EQ(small.substr(3, *end - 3), expected)
          << "width " << width << " body [" << body << "] in growing room";
    }
  }
}

TEST(FlowedLines, BodiesFilledWholeAreTheLinesMadeOneAtATime) {
  const std::string nul(1, '\0');
  const std::string run = "The quick brown fox jumps over the lazy dog. ";
  std::string paragraphs;
  for (int k = 0; k < 300; ++k) {
    paragraphs +=
        std::string(static_cast<size_t>(k % 23 + 1), 'p') + (k % 17 == 0   ? "\n"
                                                             : k % 29 == 0 ? "\n\n"
                                                                           : "  ");
  }
  const std::string cases[] = {
      "",
      " ",
      "\n",
      "\n\n\n",
      "word",
      "ends in a blank ",
      "ends in blanks   ",
      "ends in an LF\n",
      // Stuffing: a blank, ">" or "From " in front; "From" alone or
      // "Fromage" needs none.
      " indent\n>quote\nFrom here\nFrom\nFromage\nFrom",
      std::string(40, ' ') + "x",
      ">" + run + run + ">" + run,
      "From " + run + "From " + run + "From " + run,
      // The signature mark, stored, at the body's end, and lookalikes.
      "text\n-- \nAnn",
      "text\n-- ",
      "text\n--\n--  \n-- x\n---\n",
      // Words longer than the line, cut at its end.
      std::string(200, 'w'),
      std::string(64, 'w') + " " + std::string(65, 'w') + " " + std::string(32, 'w'),
      // Blanks a break used up, more than sixteen.
      "ab" + std::string(30, ' ') + "cd" + std::string(70, ' ') + "ef",
      // TABs and NUL markers: lines built apart from the body.
      "\tx y\n\t\t" + run + "\t" + run,
      "a" + nul + "b c" + std::string(40, ' ') + "d" + nul + nul + run + run,
      nul + run + nul,
      run + run + run,
      run + run + run + "\n" + run,
      paragraphs,
      // Bodies that are not plain, their odd byte in a run, behind a TAB
      // or a NUL marker, or at the body's end.
      run + run + "\x82" + run,
      run + "\r\n" + run,
      "\tab\x7f" + run,
      "a" + nul + "\x01" + run,
      paragraphs + "\xff",
      "\x1a",
  };
  const int widths[] = {1,  2,  3,  4,  5,  7,  15, 16, 17,  31,
                        32, 33, 40, 63, 64, 65, 79, 80, 132, 300};
  for (const std::string& body : cases) {
    for (int width : widths) expectFlowedBodyLinesAsOneAtATime(body, width);
  }
}

TEST(FlowedLines, GeneratedBodiesFilledWholeAreTheLinesMadeOneAtATime) {
  // Pieces that matter to the lines, put together in a fixed sequence.
  const std::string pieces[] = {"a", "word", "longerword", " ", "  ", "\n", "\n\n", "\t",
                                std::string(1, '\0'), ">", "From ", "From", "-- ", "--",
                                "-", "F", std::string(37, 'x'), std::string(70, ' '),
                                // Rarely, a byte that is not plain.
                                "\x82", "\r"};
  std::mt19937 choose(17);
  for (int round = 0; round < 400; ++round) {
    std::string body;
    const auto count = static_cast<int>(choose() % 120);
    for (int k = 0; k < count; ++k) {
      // Words and single blanks most of the time, as typed text has them.
      const auto pick = static_cast<size_t>(choose() % 40);
      body += pick < 22                            ? pieces[pick % 3] + " "
              : pick + 2 < 40 || choose() % 8 == 0 ? pieces[pick % std::size(pieces)]
                                                   : std::string("y");
    }
    const int width = static_cast<int>(1 + choose() % 140);
    expectFlowedBodyLinesAsOneAtATime(body, width);
  }
}

TEST(FlowedLines, StoredLinesStayAsStored) {
  struct Case {
    std::string body;
    std::string lines;
  };
  const Case cases[] = {
      {"", ""},
      {"a\nb", "a\nb\n"},
      {"a\r\nb\n", "a\xE2\x99\xAA\nb\n"},
      {std::string("a\0b\tc   \n", 9), "ab\tc   \n"},
      {"\n\n", "\n\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendStoredLines(c.body, out);
    EXPECT_EQ(out, c.lines) << c.body;
  }
  // A stored byte 0 shows as the sign for a null; the markup step's go.
  const std::string body("a\0b\0c\n\0", 7);
  std::vector<uint32_t> stored;
  findStoredNuls(body, stored);
  EXPECT_EQ(stored, (std::vector<uint32_t>{1, 3, 6}));
  const std::vector<uint32_t> own = {1, 6};
  std::string out;
  appendStoredLines(body, out, own);
  EXPECT_EQ(out,
            "a\xE2\x90\x80"
            "bc\n\xE2\x90\x80\n");
}

// A stored byte 0 in a filled body shows as the sign for a null, where it
// stands among the words (it takes no column, as in a document), while
// the bytes 0 of removed codes vanish; a line holding one is made from the
// bytes it used.
TEST(FlowedLines, StoredBytesZeroShowAndRemovedCodesVanish) {
  const std::string null = "\xE2\x90\x80";
  struct Case {
    std::string body;
    std::vector<uint32_t> stored;
    std::string lines;
  };
  const Case cases[] = {
      {std::string("a\0b c\0", 6), {1}, "a" + null + "b c\n"},
      {std::string("\0", 1), {0}, null + "\n"},
      // Behind the blank of a break: the sign is a character, the soft
      // blank follows it.
      {std::string(28, 'x') + " " + std::string(1, '\0') + "yyyyyy",
       {29},
       std::string(28, 'x') + " " + null + " \nyyyyyy\n"},
      {"\tx" + std::string(1, '\0') + "\ty", {2}, "      x" + null + "    y\n"},
  };
  for (const Case& c : cases) {
    std::string scratch, out;
    appendFlowedLines(c.body, 32, 5, scratch, out, c.stored);
    EXPECT_EQ(out, c.lines) << c.body;
  }
}

}  // namespace
}  // namespace kestron
