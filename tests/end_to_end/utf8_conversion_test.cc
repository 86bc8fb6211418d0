// /U end to end: a thread with its tree and accented letters byte for byte,
// and documents, console and index that keep every line of the plain run,
// character for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// "Café", "Crèmes", "Crème brûlée", "André Dupré", "Zoë", "Noël" in code
// page 437; the literals are split where a letter would continue a \x
// escape.
const std::string kCafe = "Caf\x82";
const std::string kCremes =
    "Cr\x8A"
    "mes";
const std::string kCremeBrulee =
    "Cr\x8A"
    "me br\x96l\x82"
    "e";
const std::string kAndre = "Andr\x82 Dupr\x82";
const std::string kZoe = "Zo\x89";

ThreadMessage message(int32_t number, int32_t parent, std::string from,
                      std::string text) {
  return {.number = number,
          .parent = parent,
          .fromName = std::move(from),
          .fromAddress = "F1",
          .toName = "All",
          .toAddress = {},
          .text = std::move(text),
          .headerLengthOverride = {},
          .textLengthOverride = {}};
}

Thread dessertThread() {
  Thread thread;
  thread.header.forumName = kCafe;
  thread.header.sectionName = kCremes;
  thread.header.subject = kCremeBrulee;
  thread.messages = {
      message(1, 0, kAndre,
              "La cr\x8A"
              "me doit \x88tre froide; le sucre est br\x96l\x82 "
              "au dernier moment."),
      message(2, 1, kZoe,
              "\x80"
              "a marche \x85 No\x89l aussi."),
      message(3, 1, kZoe, "Merci!"),
      message(4, 2, kAndre, "\x90videmment."),
  };
  return thread;
}

TEST(Utf8Output, ThreadWithTreeAndAccentsByteForByte) {
  MemoryHost host;
  host.addFile("DESSERT.DAT", buildThread(dessertThread()));
  std::string console =
      consoleAfterBanner(runInMemory(host, "DESSERT.DAT /U /T /C32 /LINDEX.TXT"));
  EXPECT_EQ(console, crlfLines({"Forum thread;  input file = DESSERT.DAT   output file "
                                "= DESSERT.TXT",
                                "Café Forum   Section: Crèmes   Subject: Crème brûlée",
                                "Last updated: 01/01/96", "Total messages: 4 "}));
  EXPECT_EQ(host.file("INDEX.TXT"),
            "DESSERT.DAT;Forum thread;Café;Crèmes;Crème brûlée;   4\r\n");
  EXPECT_EQ(host.file("DESSERT.TXT"),
            crlfLines({
                "Café Forum   Section: Crèmes",
                "Subject: Crème brûlée   Total messages: 4",
                std::string(41, '='),  // as long as the subject line, in characters
                "",
                "Message tree",
                "------------",
                "",
                "1",
                "├─2 ",
                "│ └─4 ",
                "└─3 ",
                "",
                "",
                "#1   2 Replies",
                "From: André Dupré, F1",
                "To:   All",
                "",
                "La crème doit être froide; le",
                "sucre est brûlé au dernier",
                "moment.",
                "",
                "",
                "#2   Reply to #1   1 Reply",
                "From: Zoë, F1",
                "To:   All",
                "",
                "Ça marche à Noël aussi.",
                "",
                "",
                "#3   Reply to #1",
                "From: Zoë, F1",
                "To:   All",
                "",
                "Merci!",
                "",
                "",
                "#4   Reply to #2",
                "From: André Dupré, F1",
                "To:   All",
                "",
                "Évidemment.",
                "",
                "",
            }));
}

// Words with letters from all over the upper half of the code page, tabs
// and line feeds among them, so lines are filled and broken around them.
std::string accentedText(size_t words) {
  const std::string vocabulary[] = {
      "\x82t\x82",
      "gar\x87on",
      "\xE1\xE2\xE3",
      "na\x8Bve",
      "\xC9\xCD\xBB",
      "50\xF8",
      "\x9B\x9C\x9D",
      "\xB0\xB1\xB2\xDB",
      "cr\x88pe",
      "\xF1\xFD",
      "a\tb",
      "\xFF\x80\xFE",
      "\x8E\x99\x9A\xE1",
      "\n",
      "longerwordwith\x84\x94\x81tail",
  };
  std::string text;
  for (size_t i = 0; i < words; ++i) {
    if (!text.empty()) text += ' ';
    text += vocabulary[(i * 7 + i / 3) % std::size(vocabulary)];
  }
  return text;
}

// The lines of `bytes` split at CR LF (a last line without one included).
std::vector<std::string> crlfSplit(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The code points of a UTF-8 line, or nothing when it is not well formed.
std::optional<std::vector<char32_t>> decodeUtf8(const std::string& line) {
  std::vector<char32_t> points;
  for (size_t i = 0; i < line.size();) {
    auto lead = static_cast<unsigned char>(line[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead >= 0xF0 || i + length > line.size()) return std::nullopt;
    char32_t point = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(line[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    points.push_back(point);
    i += length;
  }
  return points;
}

// Every /U line has one character per byte of the plain line: the same
// bytes below 128 at the same places, and for each byte of the upper half
// always the same character above 127.
void expectSameLines(const std::string& plain, const std::string& utf8,
                     const std::string& what) {
  std::vector<std::string> plainLines = crlfSplit(plain);
  std::vector<std::string> utf8Lines = crlfSplit(utf8);
  ASSERT_EQ(utf8Lines.size(), plainLines.size()) << what;
  std::map<unsigned char, char32_t> glyphs;
  for (size_t i = 0; i < plainLines.size(); ++i) {
    const std::string& bytes = plainLines[i];
    std::optional<std::vector<char32_t>> points = decodeUtf8(utf8Lines[i]);
    ASSERT_TRUE(points) << what << " line " << i + 1;
    ASSERT_EQ(points->size(), bytes.size()) << what << " line " << i + 1;
    for (size_t j = 0; j < bytes.size(); ++j) {
      auto byte = static_cast<unsigned char>(bytes[j]);
      char32_t point = (*points)[j];
      if (byte < 128) {
        ASSERT_EQ(point, byte) << what << " line " << i + 1;
      } else {
        ASSERT_GE(point, 128u) << what << " line " << i + 1;
        auto [known, inserted] = glyphs.emplace(byte, point);
        ASSERT_EQ(known->second, point) << what << " byte " << int{byte};
      }
    }
  }
}

struct Scenario {
  std::string name;
  std::string options;
  std::vector<std::string> documents;
};

// The store files every scenario converts.
void addStoreFiles(MemoryHost& host) {
  Thread thread = dessertThread();
  // A subject long enough for the console to break its line.
  thread.header.subject = kCremeBrulee + " \xAE" + std::string(40, '\xCD') + "\xAF";
  for (int32_t n = 5; n <= 9; ++n) {
    thread.messages.push_back(
        message(n, n - 2, kZoe, accentedText(static_cast<size_t>(n) * 40)));
  }
  // Removed markup, written as NUL under /C0.
  thread.messages.push_back(message(10, 0, kAndre, "Fin@b\nPr\x88t@b"));
  host.addFile("DESSERT.DAT", buildThread(thread));

  Email email;
  email.subject = kCremeBrulee;
  email.senderName = kAndre;
  email.senderAddress = "A\x82";
  email.to = {{kZoe, "Z\x89"}, {std::string(35, '\xB1'), "B\xB2"}};
  email.parts = {{0, accentedText(300), std::nullopt}};
  host.addFile("MAIL.DAT", buildEmail(email));
}

TEST(Utf8Output, EveryLineKeepsItsBreaksAndItsCharacterCount) {
  const Scenario scenarios[] = {
      {"tree and dates", "/T /D", {"DESSERT.TXT", "MAIL.TXT"}},
      {"tree order at 32 columns", "/TO /C32 /B7", {"DESSERT.TXT", "MAIL.TXT"}},
      {"word processor format", "/C0", {"DESSERT.TXT", "MAIL.TXT"}},
      {"index only", "/X", {}},
  };
  for (const Scenario& s : scenarios) {
    std::string tail = "*.DAT /LINDEX.TXT " + s.options;
    MemoryHost plainHost;
    addStoreFiles(plainHost);
    std::string plainConsole = runInMemory(plainHost, tail);
    MemoryHost utf8Host;
    addStoreFiles(utf8Host);
    std::string utf8Console = runInMemory(utf8Host, tail + " /U");
    // The plain run really holds upper-half bytes on every channel.
    ASSERT_NE(plainHost.file("INDEX.TXT").find('\x82'), std::string::npos);
    ASSERT_NE(plainHost.file("INDEX.TXT"), utf8Host.file("INDEX.TXT"));
    expectSameLines(plainConsole, utf8Console, s.name + ": console");
    expectSameLines(plainHost.file("INDEX.TXT"), utf8Host.file("INDEX.TXT"),
                    s.name + ": index");
    for (const std::string& name : s.documents) {
      ASSERT_NE(plainHost.file(name), utf8Host.file(name)) << s.name;
      expectSameLines(plainHost.file(name), utf8Host.file(name), s.name + ": " + name);
    }
  }
}

TEST(Utf8Output, WithoutUTheBytesAreTheStoreFilesOwn) {
  MemoryHost host;
  host.addFile("DESSERT.DAT", buildThread(dessertThread()));
  runInMemory(host, "DESSERT.DAT /T /LINDEX.TXT");
  EXPECT_EQ(host.file("INDEX.TXT"), "DESSERT.DAT;Forum thread;" + kCafe + ";" + kCremes +
                                        ";" + kCremeBrulee + ";   4\r\n");
  EXPECT_NE(host.file("DESSERT.TXT")
                .find("\r\n1\r\n\xC3\xC4"
                      "2 \r\n\xB3 \xC0\xC4"
                      "4 \r\n\xC0\xC4"
                      "3 \r\n"),
            std::string::npos);
}

// An argument the console shows is the system's text, never code page
// 437: the refused /C value stands as typed, with /U or without, wherever
// /U stands (a UTF-8 "é" typed stays "é", a byte 130 stays that byte),
// while the store texts that follow are translated under /U.
TEST(Utf8Output, ArgumentsAreShownAsTypedWithOrWithoutU) {
  const std::string range = " is out of valid range; must be 0 or 32-132; set to 65\r\n";
  const std::string kNotFound = "**ERROR** Input file not found\r\n";
  struct Case {
    std::string tail;
    std::string console;
  };
  const Case cases[] = {
      {"/C20\x82 /U", "/C20\x82" + range + kNotFound},
      {"/U /C20\x82", "/C20\x82" + range + kNotFound},
      {"/C20\x82", "/C20\x82" + range + kNotFound},
      {"/C20é /U", "/C20é" + range + kNotFound},
      {"/C20\x82 /? /U", "/C20\x82" + range + kHelpScreen},
      {"/c20é /u /?", "/C20é" + range + kHelpScreen},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    EXPECT_EQ(consoleAfterBanner(runInMemory(host, c.tail)), c.console) << c.tail;
  }
}

}  // namespace
}  // namespace kestron::testing
