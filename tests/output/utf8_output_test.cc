// /U output: the code page 437 glyph table against the system's own
// converter, and a UTF-8 channel that counts and breaks lines exactly as
// the plain one does.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <gtest/gtest.h>

#include <string>

#include "output/code_page_437.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"

namespace kestron {
namespace {

#ifdef _WIN32
// The system's converter on Windows: code page 437 to UTF-16 to UTF-8.
struct SystemConverter {
  bool ok() const { return ::IsValidCodePage(437) != 0; }
  std::string utf8(unsigned char byte) const {
    char in = static_cast<char>(byte);
    wchar_t wide[4] = {};
    int n = ::MultiByteToWideChar(437, MB_ERR_INVALID_CHARS, &in, 1, wide, 4);
    char out[8] = {};
    int m = n > 0 ? ::WideCharToMultiByte(CP_UTF8, 0, wide, n, out, sizeof out, nullptr,
                                          nullptr)
                  : 0;
    return std::string(out, static_cast<size_t>(m > 0 ? m : 0));
  }
};
#else
// What iconv makes of one code page 437 byte, or nothing when the
// conversion fails.
struct SystemConverter {
  SystemConverter() : converter(iconv_open("UTF-8", "CP437")) {}
  ~SystemConverter() {
    if (ok()) iconv_close(converter);
  }
  bool ok() const { return converter != reinterpret_cast<iconv_t>(-1); }
  std::string utf8(unsigned char byte) const {
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
        static_cast<size_t>(-1)) {
      return {};
    }
    return std::string(out, sizeof out - outLeft);
  }
  iconv_t converter;
};
#endif

TEST(CodePage437, EveryHighByteIsTheGlyphTheSystemConverterGives) {
  SystemConverter converter;
  if (!converter.ok()) {
    GTEST_SKIP() << "the system's converter has no CP437";
  }
  for (int byte = 128; byte <= 255; ++byte) {
    auto b = static_cast<unsigned char>(byte);
    std::string expected = converter.utf8(b);
    ASSERT_FALSE(expected.empty()) << byte;
    EXPECT_EQ(std::string(utf8OfCodePage437(b)), expected) << byte;
    std::string appended;
    appendUtf8(std::string(1, static_cast<char>(b)), appended);
    EXPECT_EQ(appended, expected) << byte;
  }
}

TEST(CodePage437, BytesBelow128PassUnchangedBetweenTranslatedOnes) {
  std::string low;
  for (int byte = 0; byte < 128; ++byte) low += static_cast<char>(byte);
  std::string out;
  appendUtf8(low, out);
  EXPECT_EQ(out, low);
  out.clear();
  appendUtf8(
      "\xC3\xC4"
      "502 \r\n" +
          std::string(1, '\0') + "\x82",
      out);
  EXPECT_EQ(out, "├─502 \r\n" + std::string(1, '\0') + "é");
}

// The bytes a writer of `kind` produces under `encoding`.
template <typename Write>
std::string written(ChannelKind kind, OutputEncoding encoding, Write write) {
  MemoryHost host;
  std::unique_ptr<OutputFile> file = host.createFile("OUT").file;
  {
    TextWriter writer(kind, kind == ChannelKind::Console ? host.console() : *file,
                      encoding);
    write(writer);
  }
  return kind == ChannelKind::Console ? host.consoleOutput : host.file("OUT");
}

TEST(Utf8Channel, ColumnsCountCharactersNotEncodedBytes) {
  // "été" is three columns, so the address lands in column 30 as it does
  // in code page 437, 26 blanks behind it.
  auto from = [](TextWriter& w) {
    w.text("\x82t\x82");
    w.moveToColumn(30);
    w.text("A100");
    w.lineEnd();
    w.templateLine("&&&&&&&&&&####", {"\x94", ";", "", "", "", "", "", "", "", ""}, 7);
  };
  EXPECT_EQ(written(ChannelKind::CreatedFile, OutputEncoding::Utf8, from),
            "été" + std::string(26, ' ') + "A100\r\nö;   7\r\n");
  EXPECT_EQ(written(ChannelKind::CreatedFile, OutputEncoding::CodePage437, from),
            "\x82t\x82" + std::string(26, ' ') + "A100\r\n\x94;   7\r\n");
}

TEST(Utf8Channel, TheConsoleBreaksBeforeTheSameItem) {
  // 78 columns used, then an item of two characters (six bytes in UTF-8):
  // it fits; a third character does not.
  auto line = [](TextWriter& w) {
    w.text(std::string(78, '\xC4'));
    w.text("\xB3\xB3");
    w.text("\xB3");
    w.lineEnd();
  };
  std::string bars;
  for (int i = 0; i < 78; ++i) bars += "─";
  EXPECT_EQ(written(ChannelKind::Console, OutputEncoding::Utf8, line),
            bars + "││\r\n│\r\n");
}

TEST(Utf8Channel, TheConsoleTranslatesStoreTextsButNotTheSystemsTexts) {
  // A name in UTF-8 between two store texts; control bytes are masked in
  // both; every byte counts one column, so the name of 3 bytes breaks the
  // line where it would in code page 437 (at 78 columns).
  auto line = [](TextWriter& w) {
    w.text("Caf\x82 ");
    w.systemText("CAF\xC3\xA9.DAT");
    w.text(" \x1B\xC4");
    w.systemText("\x1B[2J");
    w.lineEnd();
    w.text(std::string(78, '\xC4'));
    w.systemText("\xC3\xA9!");
    w.lineEnd();
  };
  std::string bars;
  for (int i = 0; i < 78; ++i) bars += "─";
  EXPECT_EQ(written(ChannelKind::Console, OutputEncoding::Utf8, line),
            "Café CAF\xC3\xA9.DAT ?─?[2J\r\n" + bars + "\r\n\xC3\xA9!\r\n");
  EXPECT_EQ(written(ChannelKind::Console, OutputEncoding::CodePage437, line),
            "Caf\x82 CAF\xC3\xA9.DAT ?\xC4?[2J\r\n" + std::string(78, '\xC4') +
                "\r\n\xC3\xA9!\r\n");
  // A document has no system texts of its own: what it is given is
  // translated with the rest.
  EXPECT_EQ(written(ChannelKind::CreatedFile, OutputEncoding::Utf8,
                    [](TextWriter& w) {
                      w.systemText("\x82");
                      w.text("\x82");
                    }),
            "éé");
}

TEST(Utf8Channel, TextLongerThanTheBufferIsTranslatedWhole) {
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += "│";
  EXPECT_EQ(written(ChannelKind::CreatedFile, OutputEncoding::Utf8,
                    [](TextWriter& w) {
                      w.text(std::string(60000, '\xB3'));
                      w.textLine(std::string(40000, '\xB3'));
                    }),
            expected + "\r\n");
}

TEST(Utf8Channel, BytesWrittenBeforeTheSwitchKeepTheirEncoding) {
  EXPECT_EQ(written(ChannelKind::Console, OutputEncoding::CodePage437,
                    [](TextWriter& w) {
                      w.text("\x82");
                      w.setEncoding(OutputEncoding::Utf8);
                      w.text("\x82");
                    }),
            "\x82"
            "é");
}

}  // namespace
}  // namespace kestron
