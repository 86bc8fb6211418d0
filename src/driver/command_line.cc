#include "driver/command_line.h"

#include <algorithm>
#include <optional>
#include <span>

#include "driver/console_messages.h"
#include "driver/option_value.h"
#include "driver/output_names.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "platform/wildcard_match.h"

namespace kestron {
namespace {

// The project version, handed over by the build.
constexpr std::string_view kVersion = KESTRON_VERSION;

// The help screen; the lines naming a default or a range are made from the
// constants the options are checked against.
std::vector<std::string> helpLines() {
  auto number = [](int value) { return std::to_string(value); };
  return {
      "",
      "KESTRON Version " + std::string(kVersion),
      "",
      "Syntax: KESTRON input_file [output_file] [/A] [/Bnnn] [/Cnnn] [/D] [/T{O}] [/X]",
      "                [/Jn] [/Lindex_file] [/M{mbox_file}] [/Q] [/R] [/U] [/?]",
      "        KESTRON --help",
      "        KESTRON --version",
      "",
      "  input_file       is the only required parameter.",
      "  output_file      will be set to <input_file>.TXT if omitted.",
      "  -                as output_file: write to standard output, messages to stderr",
      "  /Lindex_file     create, or add to, an index of all output files",
      "  /Mmbox_file      add every message as Internet mail to one mailbox file",
      "  /A      Ask if message or thread should be processed",
      "          (Y yes, N no, A all from here on, Q quit: no further file)",
      "  /Bnnn   number of columns between taBs (" + number(kNarrowestTab) +
          " to /Cnnn); default is " + number(kDefaultTabWidth),
      "  /Cnnn   output message text in nnn Columns (0 or " +
          number(kNarrowestFilledWidth) + "-" + number(kWidestText) + "); default is " +
          number(kDefaultTextWidth),
      "          /C0 produces generic word processor format",
      "  /D      show the Date and time of each message in the message header",
      "  /Jn     convert n files at a time (Jobs, 1-" + number(kMaximumJobs) +
          "); default is one per processor",
      "  /M      write Internet Mail (.EML; .MBX mailbox for a thread), not text",
      "  /Q      Quiet: show only the error lines (and the /A question)",
      "  /R      Recover damaged files: skip the damage, read on at the next message",
      "  /T      show the message Tree at the beginning of the file",
      "  /TO     show the messages in Tree Order instead of numerical order",
      "  /U      write the output in UTF-8 (Unicode) instead of code page 437",
      "  /X      generate indeX file (/L) only",
      "  /?      display this help screen, then exit the program",
      "",
      "The parameters may be in any order, but the first filename is assumed",
      "to be the input file.  See KESTRON.DOC for more information.",
  };
}

bool validTextWidth(std::optional<int16_t> width) {
  return width &&
         (*width == 0 || (*width >= kNarrowestFilledWidth && *width <= kWidestText));
}

// /J alone asks for the default, one file per processor.
void readJobs(const std::string& argument, std::string_view value, TextWriter& console,
              ConversionOptions& options) {
  options.jobs = 0;
  if (value.empty()) return;
  std::optional<int16_t> jobs = readOptionValue(value);
  if (jobs && *jobs >= 1 && *jobs <= kMaximumJobs) {
    options.jobs = *jobs;
  } else if (!options.quiet) {
    printMessage(console, ConsoleMessage::JobsOutOfRange, argument);
  }
}

// The /B check, run once after all arguments unless the text is unfilled.
void checkTabWidth(std::optional<int16_t> tabValue, TextWriter& console,
                   ConversionOptions& options) {
  if (options.textWidth == 0) {
    options.tabWidth = tabValue ? *tabValue : kDefaultTabWidth;
    return;
  }
  if (tabValue && *tabValue >= kNarrowestTab && *tabValue <= options.textWidth - 1) {
    options.tabWidth = *tabValue;
    return;
  }
  if (!options.quiet) {
    printMessage(console, ConsoleMessage::TabWidthOutOfRange, {}, options.textWidth);
  }
  options.tabWidth = kDefaultTabWidth;
}

// The arguments that are read: up to the first "/?" or "--HELP", which end
// the reading, and never more than the program takes.
std::span<const std::string> argumentsRead(const std::vector<std::string>& arguments) {
  std::span<const std::string> read(arguments);
  read = read.first(std::min(read.size(), kMaximumArguments));
  auto end = std::find_if(read.begin(), read.end(), [](const std::string& a) {
    return a == "/?" || a == "--HELP";
  });
  return read.first(static_cast<size_t>(end - read.begin()));
}

bool given(std::span<const std::string> arguments, std::string_view option) {
  return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
}

void printBanner(TextWriter& console) {
  console.text("KESTRON Version ");
  console.text(kVersion);
  console.lineEnd();
}

// On Linux an absolute path begins with "/" as an option does; it is told
// apart by the directory it names, which an option never does.
bool isFileName(const std::string& argument, Host& host) {
  if (argument[0] != '/') return true;
  size_t lastSlash = argument.rfind('/');
  return lastSlash > 0 && host.directoryExists(argument.substr(0, lastSlash + 1));
}

// Input and output are the only names the program takes.
constexpr int kMaximumFileNames = 2;

}  // namespace

std::vector<std::string> splitArguments(std::string_view commandTail) {
  std::vector<std::string> arguments;
  std::string current;
  for (char c : commandTail) {
    if (c == ' ') {
      if (!current.empty()) arguments.push_back(std::move(current));
      current.clear();
    } else {
      current += upperAscii(c);
    }
  }
  if (!current.empty()) arguments.push_back(std::move(current));
  return arguments;
}

void printHelp(TextWriter& console) {
  for (const std::string& line : helpLines()) {
    console.text(line);
    console.lineEnd();
  }
}

CommandLine parseCommandLine(std::string_view commandTail, TextWriter& console,
                             Host& host) {
  CommandLine result;
  ConversionOptions& options = result.options;
  std::vector<std::string> arguments = splitArguments(commandTail);
  if (arguments.empty()) arguments.push_back("/?");

  // These act on everything the run writes, so they are looked for before
  // the first line: /U turns even the banner and a /C message that stands
  // before it into UTF-8, /Q leaves out both, and --VERSION writes nothing
  // but its line.
  std::span<const std::string> read = argumentsRead(arguments);
  if (given(read, "/U")) {
    options.encoding = OutputEncoding::Utf8;
    console.setEncoding(options.encoding);
  }
  options.quiet = given(read, "/Q");
  if (given(read, "--VERSION")) {
    printBanner(console);
    result.outcome = CommandLineOutcome::VersionShown;
    return result;
  }
  if (!options.quiet) {
    printBanner(console);
    console.lineEnd();
  }

  std::optional<int16_t> tabValue = kDefaultTabWidth;
  int fileNames = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (i == kMaximumArguments) {
      printMessage(console, ConsoleMessage::TooManyParameters);
      result.outcome = CommandLineOutcome::Refused;
      return result;
    }
    if (argument == "/?" || argument == "--HELP") {
      printHelp(console);
      result.outcome = CommandLineOutcome::HelpShown;
      return result;
    }
    // A Unix-style option ("-v") would otherwise become a file name, and a
    // document of that name be written; a lone "-" is a name of its own.
    if (argument.size() > 1 && argument[0] == '-') {
      printMessage(console, ConsoleMessage::UnknownOption, argument);
      result.outcome = CommandLineOutcome::Refused;
      return result;
    }
    if (isFileName(argument, host)) {
      (options.inputName.empty() ? options.inputName : options.outputName) = argument;
      ++fileNames;
      continue;
    }
    std::string_view head = std::string_view(argument).substr(0, 2);
    std::string_view rest = std::string_view(argument).substr(head.size());
    // /U and /Q were taken before the first line was written.
    if (argument == "/D") {
      options.showDates = true;
    } else if (argument == "/T") {
      options.showTree = true;
    } else if (argument == "/TO") {
      options.showTree = true;
      options.treeOrder = true;
    } else if (head == "/L") {
      options.indexName = std::string(rest);
      options.writeIndex = true;
    } else if (head == "/M") {
      options.mailOutput = true;
      options.mailboxName = std::string(rest);
    } else if (argument == "/A") {
      options.askEach = true;
    } else if (argument == "/X") {
      options.indexOnly = true;
    } else if (argument == "/R") {
      options.recover = true;
    } else if (head == "/C") {
      std::optional<int16_t> width = readOptionValue(rest);
      if (validTextWidth(width)) {
        options.textWidth = *width;
      } else {
        if (!options.quiet) {
          printMessage(console, ConsoleMessage::TextWidthOutOfRange, argument);
        }
        options.textWidth = kDefaultTextWidth;
      }
    } else if (head == "/B") {
      tabValue = readOptionValue(rest);
    } else if (head == "/J") {
      readJobs(argument, rest, console, options);
    }
  }
  // More names can only come from a pattern the shell expanded (or a
  // slip): taking the last of them as the output would destroy it.
  if (fileNames > kMaximumFileNames) {
    printMessage(console, ConsoleMessage::TooManyFileNames);
    result.outcome = CommandLineOutcome::Refused;
    return result;
  }
  // Store files are read with positioned reads, which a pipe cannot give.
  if (options.inputName == kStandardOutputName) {
    printMessage(console, ConsoleMessage::StandardOutputAsInput);
    result.outcome = CommandLineOutcome::Refused;
    return result;
  }
  options.toStandardOutput = options.outputName == kStandardOutputName;
  checkTabWidth(tabValue, console, options);
  splitOutputPattern(options);
  return result;
}

bool consoleOnStandardError(std::string_view commandTail) {
  std::vector<std::string> arguments = splitArguments(commandTail);
  return given(argumentsRead(arguments), kStandardOutputName);
}

}  // namespace kestron
