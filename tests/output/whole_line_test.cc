// A whole line handed to the writer (textLine) must give exactly the bytes
// of a text item and a line end on every channel, also where the line does
// not fit into what is left of the writer's buffer or is larger than it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/text_writer.h"
#include "platform/memory_host.h"

namespace kestron {
namespace {

// The bytes of `lines` written after `lead` (an open line), once as whole
// lines and once as text items with line ends.
struct Both {
  std::string whole;
  std::string items;
};

Both writeBothWays(ChannelKind kind, const std::string& lead,
                   const std::vector<std::string>& lines) {
  std::string out[2];
  for (int way = 0; way < 2; ++way) {
    MemoryHost host;
    std::unique_ptr<OutputFile> file = host.createFile("OUT").file;
    {
      TextWriter writer(kind, kind == ChannelKind::Console ? host.console() : *file);
      writer.text(lead);
      for (const std::string& line : lines) {
        if (way == 0) {
          writer.textLine(line);
        } else {
          writer.text(line);
          writer.lineEnd();
        }
      }
      // The column after the lines decides a column move.
      writer.text("ab");
      writer.moveToColumn(30);
      writer.text("|");
    }
    out[way] = kind == ChannelKind::Console ? host.consoleOutput : host.file("OUT");
  }
  return {out[0], out[1]};
}

TEST(WholeLine, GivesTheBytesOfATextItemAndALineEnd) {
  const std::vector<std::string> lines = {"",
                                          "plain words",
                                          "with a CR\rinside",
                                          "an LF\ninside",
                                          "tab\there",
                                          std::string("nul\0marker", 10),
                                          "\xc3\xb3 high bytes",
                                          std::string(100, 'w')};
  for (ChannelKind kind :
       {ChannelKind::CreatedFile, ChannelKind::AppendedFile, ChannelKind::Console}) {
    for (const std::string& lead : {std::string(), std::string("open line: ")}) {
      Both both = writeBothWays(kind, lead, lines);
      EXPECT_EQ(both.whole, both.items) << static_cast<int>(kind) << " [" << lead << "]";
    }
  }
}

TEST(WholeLine, LinesAcrossAndBeyondTheBufferArriveWholeAndInOrder) {
  // Lines of many lengths, so that the buffer fills at every place in a
  // line; one line alone is larger than the buffer.
  std::vector<std::string> lines;
  size_t total = 0;
  for (int i = 0; total < 400000; ++i) {
    std::string line(static_cast<size_t>(1 + (i * 37) % 131),
                     static_cast<char>('a' + i % 26));
    total += line.size() + 2;
    lines.push_back(std::move(line));
  }
  lines.push_back(std::string(200000, 'L'));
  lines.push_back("after");
  Both both = writeBothWays(ChannelKind::CreatedFile, "", lines);
  EXPECT_EQ(both.whole.size(), both.items.size());
  EXPECT_EQ(both.whole, both.items);
}

}  // namespace
}  // namespace kestron
