// Stored bytes as the characters the screen showed: header text, body
// text with its TABs, and the one pass that copies a plain line.
#include <gtest/gtest.h>

#include <string>

#include "text/screen_text.h"

namespace kestron {
namespace {

TEST(ScreenText, EveryByteBecomesTheCharacterTheScreenShowed) {
  struct Case {
    std::string bytes;
    std::string header;
    std::string body;
  };
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {"M\x81ller", "M\xC3\xBCller", "M\xC3\xBCller"},
      {"a\tb",
       "a\xE2\x97\x8B"
       "b",
       "a\tb"},
      {std::string("\0\x1b[\x7f", 4), "\xE2\x90\x80\xE2\x86\x90[\xE2\x8C\x82",
       "\xE2\x90\x80\xE2\x86\x90[\xE2\x8C\x82"},
      {"\r\n", "\xE2\x99\xAA\xE2\x97\x99", "\xE2\x99\xAA\xE2\x97\x99"},
      {"0123456789abcdef\xff", "0123456789abcdef\xC2\xA0", "0123456789abcdef\xC2\xA0"},
  };
  for (const Case& c : cases) {
    std::string header, body;
    appendMailText(c.bytes, header);
    appendBodyText(c.bytes, body);
    EXPECT_EQ(header, c.header) << c.bytes;
    EXPECT_EQ(body, c.body) << c.bytes;
  }
}

// One pass copies a line and tells whether it was printable ASCII; any
// other line is written as its characters. Every length around the steps
// of the pass, with the odd byte at each end and in the middle.
TEST(ScreenText, ALineIsCopiedAndCheckedInOnePass) {
  const std::string odd[] = {"\x82", "\r", std::string(1, '\0'), "\t", "\x7f", "\x1f"};
  for (size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'a');
    std::string copy(length, '-');
    EXPECT_TRUE(copyPrintableAscii(plain, copy.data())) << length;
    EXPECT_EQ(copy, plain);
    for (const std::string& byte : odd) {
      for (size_t at = 0; at < length; at += length / 2 + 1) {
        std::string line = plain;
        line.replace(at, 1, byte);
        copy.assign(length, '-');
        EXPECT_FALSE(copyPrintableAscii(line, copy.data())) << length << at;
        EXPECT_EQ(copy, line);
        std::string expected;
        appendBodyText(line, expected);
        std::string written(kLongestCharacter * length, '-');
        written.resize(
            static_cast<size_t>(putBodyText(line, written.data()) - written.data()));
        EXPECT_EQ(written, expected) << length << at;
      }
    }
  }
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  std::string expected;
  appendBodyText(every, expected);
  std::string written(kLongestCharacter * every.size(), '-');
  written.resize(
      static_cast<size_t>(putBodyText(every, written.data()) - written.data()));
  EXPECT_EQ(written, expected);
}

// The control bytes show as the symbols the screen showed in their place,
// byte 0 as the sign for a null and 127 as the house, in header and body
// text alike (but a body's TAB).
TEST(ScreenText, ControlBytesShowAsTheScreensSymbols) {
  const char* const symbols[32] = {
      "\u2400", "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
      "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
      "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
      "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC"};
  for (int c = 0; c < 32; ++c) {
    std::string header, body;
    appendMailText(std::string(1, static_cast<char>(c)), header);
    appendBodyText(std::string(1, static_cast<char>(c)), body);
    EXPECT_EQ(header, symbols[c]) << c;
    EXPECT_EQ(body, c == '\t' ? "\t" : symbols[c]) << c;
  }
  std::string header;
  appendMailText("\x7f", header);
  EXPECT_EQ(header, "\u2302");
}

}  // namespace
}  // namespace kestron
