#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "driver/option_value.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "run_in_memory.h"

namespace kestron {
namespace {

struct Parsed {
  CommandLine commandLine;
  std::string console;  // after the banner
};

Parsed parse(std::string_view tail) {
  MemoryHost host;
  Parsed parsed;
  {
    // The block ends the writer's life before consoleOutput is read, so anything it holds back
    // until then is still part of the comparison.
    TextWriter console(ChannelKind::Console, host.console());
    parsed.commandLine = parseCommandLine(tail, console, host);
  }
  const std::string banner = "KESTRON Version 3.6\r\n\r\n";
  EXPECT_EQ(host.consoleOutput.substr(0, banner.size()), banner);
  parsed.console = host.consoleOutput.substr(banner.size());
  return parsed;
}

TEST(SplitArguments, BlanksOnlySeparateAndTheTailIsUpperCased) {
  EXPECT_EQ(splitArguments("   in.dat   out.txt  /c70   "),
            (std::vector<std::string>{"IN.DAT", "OUT.TXT", "/C70"}));
  // A tab does not separate arguments: the tail stays one argument, and only its letters change.
  EXPECT_EQ(splitArguments("a\tb"), (std::vector<std::string>{"A\tB"}));
  EXPECT_TRUE(splitArguments("    ").empty());
  // Only a to z change; other bytes stay as they are.
  EXPECT_EQ(splitArguments("\xe4\xf6z"), (std::vector<std::string>{"\xe4\xf6Z"}));
}

TEST(ReadOptionValue, ReadsNumbersTheWayTheCommandLineWritesThem) {
  struct Case {
    std::string_view text;
    std::optional<int16_t> value;
  };
  const Case cases[] = {
      {"65", 65},
      {"65X", 65},
      {"65.5", 66},
      {"64.5", 64},
      {"132.5", 132},
      {"1E2", 100},
      {"1D2", 100},
      {"1E", 1},
      {"1E+", 1},
      {"5E-1", 0},
      {".5", 0},
      {"1.5", 2},
      {"5.", 5},
      {"", 0},
      {"X", 0},
      {"-", 0},
      {"-5", -5},
      {"+7", 7},
      {"&H40", 64},
      {"&HFF", 255},
      {"&HFFFF", std::nullopt},
      {"&O17", 15},
      {"&17", 15},
      {"&19", 1},
      {"&H", 0},
      {"-&H10", 0},
      {"32767", 32767},
      {"32768", std::nullopt},
      {"-32768", -32768},
      {"-32769", std::nullopt},
      {"1E999999999", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readOptionValue(c.text), c.value) << c.text;
  }
}

TEST(ParseCommandLine, NamesAndFlags) {
  Parsed p = parse("in.dat /d b.txt /to /a /x /lindex.txt");
  const ConversionOptions& o = p.commandLine.options;
  EXPECT_EQ(p.commandLine.outcome, CommandLineOutcome::Convert);
  EXPECT_EQ(o.inputName, "IN.DAT");
  EXPECT_EQ(o.outputName, "B.TXT");
  EXPECT_TRUE(o.showDates && o.showTree && o.treeOrder && o.askEach && o.indexOnly &&
              o.writeIndex);
  EXPECT_EQ(o.indexName, "INDEX.TXT");
  EXPECT_EQ(p.console, "");
}

TEST(ParseCommandLine, UnknownOptionsAreIgnoredSilently) {
  Parsed p = parse("IN.DAT /TOX /DX /?X /QX /Z /LX");
  const ConversionOptions& o = p.commandLine.options;
  EXPECT_FALSE(o.showTree || o.showDates);
  EXPECT_EQ(o.indexName, "X");  // /L takes the rest of its argument
  EXPECT_EQ(p.console, "");
}

TEST(ParseCommandLine, EmptyIndexName) {
  Parsed p = parse("IN.DAT /L");
  EXPECT_TRUE(p.commandLine.options.writeIndex);
  EXPECT_EQ(p.commandLine.options.indexName, "");
}

TEST(ParseCommandLine, TextWidthValues) {
  const std::string range = " is out of valid range; must be 0 or 32-132; set to 65\r\n";
  struct Case {
    std::string_view tail;
    int16_t width;
    std::string console;
  };
  // The value is rounded before the range check: 132.5 becomes 132 and passes, 31.4 becomes 31 and
  // fails. In the last case the message for /C20 is already out when /C70 replaces the fallback of
  // 65.
  const Case cases[] = {
      {"/C70", 70, ""},
      {"/c70", 70, ""},
      {"/C", 0, ""},
      {"/CX", 0, ""},
      {"/C0", 0, ""},
      {"/C32", 32, ""},
      {"/C132", 132, ""},
      {"/C132.5", 132, ""},
      {"/C65.5", 66, ""},
      {"/C&H40", 64, ""},
      {"/C1E2", 100, ""},
      {"/C133", 65, "/C133" + range},
      {"/C20", 65, "/C20" + range},
      {"/C-5", 65, "/C-5" + range},
      {"/C31.4", 65, "/C31.4" + range},
      {"/C20 /C70", 70, "/C20" + range},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.tail);
    EXPECT_EQ(p.commandLine.options.textWidth, c.width) << c.tail;
    EXPECT_EQ(p.console, c.console) << c.tail;
  }
}

TEST(ParseCommandLine, CAloneFollowedByANumberMakesTheNumberAFileName) {
  Parsed first = parse("/C 70");
  EXPECT_EQ(first.commandLine.options.textWidth, 0);
  EXPECT_EQ(first.commandLine.options.inputName, "70");
  Parsed second = parse("IN.DAT /C 70");
  EXPECT_EQ(second.commandLine.options.outputName, "70");
}

TEST(ParseCommandLine, TabWidthValues) {
  const std::string message = "/B is out of valid range; must be between 2 and";
  struct Case {
    std::string_view tail;
    int16_t tab;
    std::string console;
  };
  const Case cases[] = {
      {"/B8", 8, ""},
      {"/B64", 64, ""},
      {"/B2", 2, ""},
      {"/B65", 5, message + " 65 -- set to 5\r\n"},
      {"/B1", 5, message + " 65 -- set to 5\r\n"},
      {"/B", 5, message + " 65 -- set to 5\r\n"},
      {"/C40 /B39", 39, ""},
      {"/B40 /C40", 5, message + " 40 -- set to 5\r\n"},
      {"/C0 /B0", 0, ""},
      {"/C0 /B-3", -3, ""},
      {"/C0 /B99999", 5, ""},
      {"/B99999", 5, message + " 65 -- set to 5\r\n"},
      {"/C20 /B65", 5,
       "/C20 is out of valid range; must be 0 or 32-132; set to 65\r\n" + message +
           " 65 -- set to 5\r\n"},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.tail);
    EXPECT_EQ(p.commandLine.options.tabWidth, c.tab) << c.tail;
    EXPECT_EQ(p.console, c.console) << c.tail;
  }
}

TEST(ParseCommandLine, JobValues) {
  const std::string range =
      " is out of valid range; must be 1-64; set to one per processor\r\n";
  struct Case {
    std::string_view tail;
    int16_t jobs;  // 0: one per processor
    std::string console;
  };
  const Case cases[] = {
      {"IN.DAT", 0, ""},
      {"/J8", 8, ""},
      {"/j3", 3, ""},
      {"/J1", 1, ""},
      {"/J64", 64, ""},
      {"/J2.5", 2, ""},
      {"/J", 0, ""},
      {"/J0", 0, "/J0" + range},
      {"/J65", 0, "/J65" + range},
      {"/J-2", 0, "/J-2" + range},
      {"/J99999", 0, "/J99999" + range},
      {"/JX", 0, "/JX" + range},
      {"/J0 /J4", 4, "/J0" + range},
      {"/J4 /J", 0, ""},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.tail);
    EXPECT_EQ(p.commandLine.options.jobs, c.jobs) << c.tail;
    EXPECT_EQ(p.console, c.console) << c.tail;
  }
}

TEST(ParseCommandLine, HelpScreen) {
  for (std::string_view tail :
       {"", "   ", "/?", "IN.DAT /? /C20", "--help", "--HELP", "IN.DAT --Help /C20",
        "--help --version", "/? --version"}) {
    Parsed p = parse(tail);
    EXPECT_EQ(p.commandLine.outcome, CommandLineOutcome::HelpShown) << tail;
    EXPECT_EQ(p.console, std::string(testing::kHelpScreen)) << tail;
  }
}

TEST(ParseCommandLine, OptionsBeforeHelpAreReadAndTheTabCheckDoesNotRun) {
  Parsed p = parse("/C20 /B99 /?");
  EXPECT_EQ(p.console, "/C20 is out of valid range; must be 0 or 32-132; set to 65\r\n" +
                           std::string(testing::kHelpScreen));
}

TEST(ParseCommandLine, ADashAsTheOutputNameSendsTheDocumentsToStandardOutput) {
  struct Case {
    std::string_view tail;
    bool toStandardOutput;
    bool consoleOnStandardError;
  };
  const Case cases[] = {
      {"IN.DAT -", true, true},
      {"/D *.DAT - /LIDX", true, true},
      {"IN.DAT OUT.TXT", false, false},
      {"IN.DAT --", false, false},   // "--" is a name, not standard output
      {"IN.DAT ./-", false, false},  // the file named "-"
      {"IN.DAT - /?", true, true},
      {"IN.DAT /? -", false, false},  // never read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(consoleOnStandardError(c.tail), c.consoleOnStandardError) << c.tail;
    Parsed p = parse(c.tail);
    if (p.commandLine.outcome != CommandLineOutcome::Convert) continue;
    EXPECT_EQ(p.commandLine.options.toStandardOutput, c.toStandardOutput) << c.tail;
    EXPECT_EQ(p.console, "") << c.tail;
  }
  EXPECT_TRUE(consoleOnStandardError("- OUT.TXT"));
  Parsed input = parse("- OUT.TXT");
  EXPECT_EQ(input.commandLine.outcome, CommandLineOutcome::Refused);
  EXPECT_EQ(input.console,
            "**ERROR** \"-\" is standard output, not an input; name a file - as "
            "./-\r\n");
}

TEST(ParseCommandLine, QuietLeavesOutTheBannerAndTheRangeMessages) {
  for (std::string_view tail :
       {"IN.DAT /Q", "/q IN.DAT /C20 /B99", "/C20 /Q", "/Q /C0 /B1"}) {
    MemoryHost host;
    CommandLine commandLine;
    {
      TextWriter console(ChannelKind::Console, host.console());
      commandLine = parseCommandLine(tail, console, host);
    }
    EXPECT_EQ(commandLine.outcome, CommandLineOutcome::Convert) << tail;
    EXPECT_TRUE(commandLine.options.quiet) << tail;
    EXPECT_EQ(host.consoleOutput, "") << tail;
  }
  // The values are replaced as without /Q.
  MemoryHost host;
  TextWriter console(ChannelKind::Console, host.console());
  CommandLine quiet = parseCommandLine("IN.DAT /C20 /B99 /Q", console, host);
  EXPECT_EQ(quiet.options.textWidth, 65);
  EXPECT_EQ(quiet.options.tabWidth, 5);
  EXPECT_FALSE(parse("IN.DAT").commandLine.options.quiet);
  EXPECT_FALSE(parse("IN.DAT /QX").commandLine.options.quiet);
}

TEST(ParseCommandLine, VersionWritesTheBannerLineAlone) {
  for (std::string_view tail :
       {"--version", "--VERSION", "IN.DAT /C20 --Version /X", "--version /?"}) {
    MemoryHost host;
    CommandLine commandLine;
    {
      TextWriter console(ChannelKind::Console, host.console());
      commandLine = parseCommandLine(tail, console, host);
    }
    EXPECT_EQ(commandLine.outcome, CommandLineOutcome::VersionShown) << tail;
    EXPECT_EQ(host.consoleOutput, "KESTRON Version 3.6\r\n") << tail;
  }
  // Only the arguments that are read count: after "/?" or past the
  // fifteenth, "--VERSION" is never looked at.
  EXPECT_EQ(parse("/? --version").commandLine.outcome, CommandLineOutcome::HelpShown);
  std::string sixteen = "IN.DAT";
  for (int i = 0; i < 14; ++i) sixteen += " /D";
  EXPECT_EQ(parse(sixteen + " --version").commandLine.outcome,
            CommandLineOutcome::Refused);
}

TEST(ParseCommandLine, ArgumentsBeginningWithAHyphenAreRefusedBeforeAnythingElse) {
  struct Case {
    const char* tail;
    const char* refused;  // the argument named, or null when none is refused
  };
  const Case cases[] = {
      {"MAIL.DAT -v", "-V"},        {"-h", "-H"},
      {"--versions", "--VERSIONS"}, {"IN.DAT --", "--"},
      {"-x IN.DAT /C20", "-X"},     {"IN.DAT -v /?", "-V"},
      {"/? -v", nullptr},           {"IN.DAT ./-V", nullptr},
      {"IN.DAT -", nullptr},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.tail);
    if (c.refused == nullptr) {
      EXPECT_NE(p.commandLine.outcome, CommandLineOutcome::Refused) << c.tail;
      continue;
    }
    EXPECT_EQ(p.commandLine.outcome, CommandLineOutcome::Refused) << c.tail;
    EXPECT_EQ(p.console, "**ERROR** Unknown option " + std::string(c.refused) +
                             "; options begin with /, see kestron --help\r\n")
        << c.tail;
  }
  EXPECT_EQ(parse("IN.DAT ./-V").commandLine.options.outputName, "./-V");
  EXPECT_EQ(parse("IN.DAT -").commandLine.options.outputName, "-");
}

TEST(ParseCommandLine, MoreThanFifteenArgumentsAreRefused) {
  std::string tail = "IN.DAT";
  for (int i = 0; i < 14; ++i) tail += " /D";
  EXPECT_EQ(parse(tail).commandLine.outcome, CommandLineOutcome::Convert);
  Parsed p = parse(tail + " /X");
  EXPECT_EQ(p.commandLine.outcome, CommandLineOutcome::Refused);
  EXPECT_EQ(p.console, "**ERROR** Too many parameters; at most 15 can be given\r\n");
}

}  // namespace
}  // namespace kestron
