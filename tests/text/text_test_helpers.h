// Helpers for the message text tests: all lines the filler cuts from a
// body, and bodies read from an in-memory store file and written by
// writeMessageText,
// returning the document bytes and where the reader stopped.
#ifndef KESTRON_TESTS_TEXT_TEXT_TEST_HELPERS_H_
#define KESTRON_TESTS_TEXT_TEXT_TEST_HELPERS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "store/message_body.h"
#include "store/store_reader.h"
#include "text/line_filler.h"
#include "text/message_text.h"

namespace kestron::testing {

struct FilledBody {
  std::vector<std::string> lines;
  int32_t finalRemaining = 0;
};

// Calls nextLine as writeMessageText does: once, then while bytes remain.
// Gives up after more calls than the body has bytes (a filler that stalls).
inline FilledBody fillBody(std::string_view body, int32_t width, int32_t tabWidth = 5) {
  FilledBody result;
  int32_t remaining = static_cast<int32_t>(body.size());
  size_t calls = 0;
  do {
    result.lines.push_back(nextLine(body, width, tabWidth, remaining));
  } while (remaining > 0 && ++calls <= body.size());
  result.finalRemaining = remaining;
  return result;
}

// One row of a table of filler cases: a body with the width and tab width
// to fill it at, and the lines and final remaining count fillBody must give.
struct FillCase {
  const char* name;
  std::string body;
  int32_t width;
  int32_t tabWidth;
  std::vector<std::string> lines;
  int32_t finalRemaining;
};

inline void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

// The suite the tables are instantiated in (its one test stands in
// line_filler_test.cc).
class FillCases : public ::testing::TestWithParam<FillCase> {};

struct BodyRun {
  std::string document;
  int64_t readerPosition = 0;
};

inline TextSettings settingsFor(ItemType type, int16_t textWidth, int16_t tabWidth = 5) {
  return TextSettings{type, textWidth, tabWidth};
}

// Writes the bodies of `lengths`, one after the other, from a store file
// holding `fileBytes`, into one document.
inline BodyRun writeBodies(const std::string& fileBytes,
                           const std::vector<int32_t>& lengths,
                           const TextSettings& settings) {
  MemoryHost host;
  host.addFile("IN.DAT", fileBytes);
  auto input = host.openInput("IN.DAT");
  StoreReader reader(*input);
  auto output = host.createFile("OUT.TXT");
  {
    TextWriter document(ChannelKind::CreatedFile, *output);
    for (int32_t length : lengths) {
      writeMessageText(readMessageBody(reader, length), settings, document);
    }
    document.close();
  }
  return BodyRun{host.file("OUT.TXT"), reader.position()};
}

// One body that fills the whole store file.
inline BodyRun writeBody(const std::string& body, const TextSettings& settings) {
  return writeBodies(body, {static_cast<int32_t>(body.size())}, settings);
}

// The lines joined, each followed by CR LF.
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_TEXT_TEXT_TEST_HELPERS_H_
