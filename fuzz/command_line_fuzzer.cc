// The command line alone: the fuzz bytes are the command tail. The argument
// splitting, the option values and the option table must keep their
// promises: arguments are the blank-separated runs of the tail, upper-
// cased; a value is read the same way every time and small plain numbers
// read as themselves; the console shows the banner first and CR LF pairs
// only; and the options come out as a plain reading of the arguments
// gives them, with the widths always in range.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/option_value.h"
#include "fuzz_check.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "platform/wildcard_match.h"

namespace {

namespace fz = kestron::fuzzing;
using fz::check;

void checkSplitting(std::string_view tail, const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    check(!argument.empty(), "no argument is empty");
    for (char c : argument) {
      check(c != ' ', "no argument holds a blank");
      check(c < 'a' || c > 'z', "arguments are upper-cased");
    }
    joined += argument;
  }
  std::string expected;
  size_t runs = 0;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (tail[i] == ' ') continue;
    if (i == 0 || tail[i - 1] == ' ') ++runs;
    expected += kestron::upperAscii(tail[i]);
  }
  check(joined == expected, "the arguments hold every byte but the blanks");
  check(arguments.size() == runs, "one argument per run of non-blanks");
}

// Plain digits, as many as fit 16 bits, read as their own value; &H with
// up to four hex digits as its magnitude.
void checkValue(std::string_view text) {
  std::optional<int16_t> value = kestron::readOptionValue(text);
  check(value == kestron::readOptionValue(text), "a value reads the same twice");
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    ++digits;
  }
  bool plainEnd = digits == text.size() ||
                  (text[digits] != '.' && text[digits] != 'E' && text[digits] != 'D' &&
                   text[digits] != 'e' && text[digits] != 'd');
  if (digits > 0 && digits <= 4 && plainEnd) {
    check(value && *value == std::stoi(std::string(text.substr(0, digits))),
          "plain digits read as their value");
  }
  if (digits == 0 && text.empty()) check(value == 0, "no digits read as 0");
}

// Whether `option` stands among the arguments read: the first 15, up to a
// help option.
bool givenAmongRead(const std::vector<std::string>& arguments, std::string_view option) {
  size_t read = std::min(arguments.size(), kestron::kMaximumArguments);
  for (size_t i = 0; i < read; ++i) {
    if (arguments[i] == "/?" || arguments[i] == "--HELP") return false;
    if (arguments[i] == option) return true;
  }
  return false;
}

bool validWidth(int16_t width) { return width == 0 || (width >= 32 && width <= 132); }

// The option table read plainly from the split arguments.
void checkOptions(const std::vector<std::string>& arguments,
                  const kestron::CommandLine& line) {
  bool help = arguments.empty();
  bool version = false;
  // An argument beginning with "-" (but "-" alone) met before any help.
  bool hyphen = false;
  size_t read = arguments.size() < kestron::kMaximumArguments
                    ? arguments.size()
                    : kestron::kMaximumArguments;
  for (size_t i = 0; i < read && !help; ++i) {
    help = arguments[i] == "/?" || arguments[i] == "--HELP";
    version |= !help && arguments[i] == "--VERSION";
  }
  for (size_t i = 0; i < read; ++i) {
    if (arguments[i] == "/?" || arguments[i] == "--HELP") break;
    if (arguments[i].size() > 1 && arguments[i][0] == '-') {
      hyphen = true;
      break;
    }
  }
  if (version) {
    check(line.outcome == kestron::CommandLineOutcome::VersionShown,
          "--VERSION before any help shows the version");
    return;
  }
  if (hyphen) {
    check(line.outcome == kestron::CommandLineOutcome::Refused,
          "an argument beginning with - is refused before any help");
    return;
  }
  if (help) {
    check(line.outcome == kestron::CommandLineOutcome::HelpShown,
          "/?, --HELP or an empty tail shows the help screen");
    return;
  }
  if (arguments.size() > kestron::kMaximumArguments) {
    check(line.outcome == kestron::CommandLineOutcome::Refused,
          "more than 15 arguments are refused");
    return;
  }
  // The host holds no directory, so every argument beginning with "/" is
  // an option.
  const auto names = std::count_if(arguments.begin(), arguments.end(),
                                   [](const std::string& a) { return a[0] != '/'; });
  if (names > 2) {
    check(line.outcome == kestron::CommandLineOutcome::Refused,
          "more than two file names are refused");
    return;
  }
  const auto first = std::find_if(arguments.begin(), arguments.end(),
                                  [](const std::string& a) { return a[0] != '/'; });
  if (first != arguments.end() && *first == "-") {
    check(line.outcome == kestron::CommandLineOutcome::Refused,
          "standard output as the input is refused");
    return;
  }
  check(line.outcome == kestron::CommandLineOutcome::Convert,
        "a complete command line converts");
  const kestron::ConversionOptions& o = line.options;
  std::string input, output, index;
  bool dates = false, tree = false, treeOrder = false, ask = false;
  bool indexOnly = false, writeIndex = false;
  for (const std::string& a : arguments) {
    if (a[0] != '/') {
      (input.empty() ? input : output) = a;
      continue;
    }
    dates |= a == "/D";
    tree |= a == "/T" || a == "/TO";
    treeOrder |= a == "/TO";
    ask |= a == "/A";
    indexOnly |= a == "/X";
    if (a.compare(0, 2, "/L") == 0) {
      writeIndex = true;
      index = a.substr(2);
    }
  }
  // An output pattern is split into the text before and after its first
  // "*" once the command line has been read.
  const size_t star = output.find('*');
  if (star != std::string::npos) {
    check(o.outputPrefix == output.substr(0, star) &&
              o.outputExtension == output.substr(star + 1),
          "an output pattern is split at its first star");
    output.clear();
  }
  check(o.inputName == input && o.outputName == output,
        "the first name is the input, the second the output");
  check(o.toStandardOutput == (output == "-"),
        "the output name - and only it means standard output");
  check(o.quiet == givenAmongRead(arguments, "/Q"), "/Q sets the quiet flag");
  check(o.writeIndex == writeIndex && o.indexName == index,
        "the last /L names the index");
  check(o.showDates == dates && o.showTree == tree && o.treeOrder == treeOrder &&
            o.askEach == ask && o.indexOnly == indexOnly,
        "each flag is set exactly when its option is given");
  check(validWidth(o.textWidth), "the text width is 0 or 32 to 132");
  if (o.textWidth != 0) {
    check(o.tabWidth >= 2 && o.tabWidth < o.textWidth,
          "the tab width lies between 2 and the text width");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = kestron::splitArguments(tail);
  checkSplitting(tail, arguments);
  for (const std::string& argument : arguments) {
    checkValue(argument);
    if (argument.size() >= 2) checkValue(std::string_view(argument).substr(2));
  }

  kestron::MemoryHost host;
  kestron::CommandLine line;
  {
    kestron::TextWriter console(kestron::ChannelKind::Console, host.console());
    line = kestron::parseCommandLine(tail, console, host);
    console.flush();
  }
  if (line.outcome == kestron::CommandLineOutcome::VersionShown) {
    check(host.consoleOutput == "KESTRON Version 3.6\r\n",
          "--VERSION writes the banner line alone");
  } else if (givenAmongRead(arguments, "/Q")) {
    check(!fz::startsWith(host.consoleOutput, "KESTRON"),
          "a quiet console shows no banner");
  } else {
    check(fz::startsWith(host.consoleOutput, "KESTRON Version 3.6\r\n\r\n"),
          "the console begins with the banner");
  }
  check(fz::onlyCrLfLineEnds(host.consoleOutput), "console line ends are CR LF pairs");
  checkOptions(arguments, line);
  return 0;
}
