// The print rules: line ends, number items, column counting and moves,
// template lines and the console width rule.
#include "output/text_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory_host.h"

namespace kestron {
namespace {

// Runs `write` on a writer of `kind` and returns the bytes it produced.
template <typename Write>
std::string written(ChannelKind kind, Write write) {
  MemoryHost host;
  std::unique_ptr<OutputFile> file = host.createFile("OUT").file;
  {
    TextWriter writer(kind, kind == ChannelKind::Console ? host.console() : *file);
    write(writer);
  }
  return kind == ChannelKind::Console ? host.consoleOutput : host.file("OUT");
}

TEST(NumberText, SignPositionAndTrim) {
  EXPECT_EQ(numberText(65), " 65");
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(-3), "-3");
  EXPECT_EQ(trimmedNumberText(65), "65");
  EXPECT_EQ(trimmedNumberText(-3), "-3");
  EXPECT_EQ(trimmedNumberText(-2147483648LL), "-2147483648");
}

TEST(TextWriter, NumberItems) {
  EXPECT_EQ(written(ChannelKind::CreatedFile,
                    [](TextWriter& w) {
                      w.number(65);
                      w.number(0);
                      w.number(-3);
                      w.number(12345);
                      w.lineEnd();
                    }),
            " 65  0 -3  12345 \r\n");
}

TEST(TextWriter, ColumnMoveToThirty) {
  struct Case {
    size_t before;
    std::string expected;
  };
  const Case cases[] = {
      {0, std::string(29, ' ') + "X"},
      {3, "aaa" + std::string(26, ' ') + "X"},
      {29, std::string(29, 'a') + "X"},
      {30, std::string(30, 'a') + "\r\n" + std::string(29, ' ') + "X"},
      {45, std::string(45, 'a') + "\r\n" + std::string(29, ' ') + "X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(ChannelKind::CreatedFile,
                      [&](TextWriter& w) {
                        w.text(std::string(c.before, 'a'));
                        w.moveToColumn(30);
                        w.text("X");
                      }),
              c.expected)
        << c.before;
  }
  EXPECT_EQ(written(ChannelKind::CreatedFile,
                    [](TextWriter& w) {
                      w.text("From: ");
                      w.text("Ann");
                      w.moveToColumn(30);
                      w.text("A");
                    }),
            "From: Ann" + std::string(20, ' ') + "A");
}

TEST(TextWriter, FileColumnsCountPrintableBytesAndRestartAtCr) {
  // A CR inside text restarts the count; other control bytes take none.
  EXPECT_EQ(written(ChannelKind::CreatedFile,
                    [](TextWriter& w) {
                      w.text(std::string(40, 'a') + "\rbc\t\n\x01");
                      w.moveToColumn(30);
                      w.text("X");
                    }),
            std::string(40, 'a') + "\rbc\t\n\x01" + std::string(27, ' ') + "X");
  EXPECT_EQ(written(ChannelKind::CreatedFile,
                    [](TextWriter& w) {
                      w.text(std::string(200, '\xe9'));  // files are never wrapped
                      w.lineEnd();
                    }),
            std::string(200, '\xe9') + "\r\n");
}

// A file's column is counted late, from the bytes waiting in the buffer:
// it must come out the same when the line's bytes reach the sink in
// between, when a CR sits in an earlier item, and after a line end.
TEST(TextWriter, FileColumnsHoldAcrossItemsLineEndsAndFullBuffers) {
  const std::string big(70000, 'b');  // more than the writer's buffer
  struct Case {
    const char* name;
    std::vector<std::string> items;  // "\r\n" stands for a line end
    std::string move;                // what the move to column 30 writes
  };
  const Case cases[] = {
      {"items add up", {"ab", "cd", std::string(10, 'e')}, std::string(15, ' ')},
      {"a CR in an earlier item",
       {std::string(50, 'a') + "\r", "bcd"},
       std::string(26, ' ')},
      {"a line longer than the buffer", {big}, "\r\n" + std::string(29, ' ')},
      {"a CR behind a full buffer", {big + "\rxy"}, std::string(27, ' ')},
      {"a few bytes behind a full buffer",
       {std::string(65536 + 5, 'b')},
       "\r\n" + std::string(29, ' ')},
      {"a line end resets", {std::string(50, 'a'), "\r\n", "abc"}, std::string(26, ' ')},
  };
  for (const Case& c : cases) {
    std::string expected;
    std::string out = written(ChannelKind::CreatedFile, [&](TextWriter& w) {
      for (const std::string& item : c.items) {
        if (item == "\r\n") {
          w.lineEnd();
        } else {
          w.text(item);
        }
        expected += item;
      }
      w.moveToColumn(30);
      w.text("X");
    });
    EXPECT_TRUE(out == expected + c.move + "X") << c.name;
  }
}

TEST(TextWriter, TemplateLines) {
  EXPECT_EQ(
      written(ChannelKind::CreatedFile,
              [](TextWriter& w) {
                w.templateLine("&&, &", {"From: ", "", "A100"});
                w.templateLine("&&, &", {"From: ", "Ann", ""});
                w.templateLine("&&&&&&&&&&####",
                               {"a", ";", "b", ";", "", ";", "d", ";", "e", ";"}, 7);
                w.templateLine("&&&&&&&&&&####",
                               {"a", ";", "b", ";", "c", ";", "d", ";", "e", ";"}, 3000);
              }),
      "From: , A100\r\nFrom: Ann, \r\na;b;;d;e;   7\r\na;b;c;d;e;3000\r\n");
}

TEST(TextWriter, TheConsoleBreaksBeforeAnItemThatDoesNotFit) {
  EXPECT_EQ(written(ChannelKind::Console,
                    [](TextWriter& w) {
                      w.text(std::string(70, 'a'));
                      w.text(std::string(10, 'b'));  // exactly fills 80
                      w.text("c");                   // room 0: new line
                      w.lineEnd();
                      w.text(std::string(100, 'd'));  // written whole
                      w.text("");                     // past 80: even empty breaks
                      w.text("e");
                      w.lineEnd();
                      w.text(std::string(77, 'f'));
                      w.number(65);  // " 65 " is four characters
                      w.lineEnd();
                    }),
            std::string(70, 'a') + std::string(10, 'b') + "\r\nc\r\n" +
                std::string(100, 'd') + "\r\ne\r\n" + std::string(77, 'f') +
                "\r\n 65 \r\n");
}

TEST(TextWriter, TheConsoleEndsALineAtEveryCrAndLf) {
  EXPECT_EQ(written(ChannelKind::Console,
                    [](TextWriter& w) {
                      w.text("a\r\nb\nc\rd");
                      w.text(std::string(79, 'x'));  // column 1 after "d"
                      w.lineEnd();
                    }),
            "a\r\n\r\nb\r\nc\r\nd" + std::string(79, 'x') + "\r\n");
  // Items in a template line and the prompt are not broken.
  EXPECT_EQ(written(ChannelKind::Console,
                    [](TextWriter& w) {
                      w.text(std::string(75, 'a'));
                      w.prompt("Proceed? [Yn]: ");
                      w.lineEnd();
                      w.text(std::string(75, 'a'));
                      w.templateLine("&&, &", {"From: ", "x", "y"});
                    }),
            std::string(75, 'a') + "Proceed? [Yn]: \r\n" + std::string(75, 'a') +
                "From: x, y\r\n");
}

}  // namespace
}  // namespace kestron
