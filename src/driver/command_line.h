// The command line: the banner, the command tail split into arguments,
// the options read into ConversionOptions with the /C and /B range checks
// and the output pattern split at its "*", and the help screen.
#ifndef KESTRON_DRIVER_COMMAND_LINE_H_
#define KESTRON_DRIVER_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "driver/conversion_options.h"

namespace kestron {

class Host;
class TextWriter;

inline constexpr size_t kMaximumArguments = 15;
// The output name that sends the documents to standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// Leading blanks skipped, a to z upper-cased, split at blanks (byte 32).
std::vector<std::string> splitArguments(std::string_view commandTail);

enum class CommandLineOutcome {
  Convert,       // the options are complete: run the conversion
  HelpShown,     // "/?", "--HELP" or an empty command line: the run ends
  VersionShown,  // "--VERSION": the banner line alone, and the run ends
  Refused,       // more arguments or names than the program takes: the run ends
};

struct CommandLine {
  CommandLineOutcome outcome = CommandLineOutcome::Convert;
  ConversionOptions options;
};

// Writes the banner, then reads the command tail. "--HELP" acts as "/?";
// "--VERSION" among the arguments read writes the banner line without the
// empty line behind it, and nothing else. An argument that begins with "/"
// is still a file name when it holds a further "/" and the host has the
// directory it names (an absolute path such as /HOME/X/MAIL.DAT); at most
// two file names are taken. "-" as the output name sends the documents to
// standard output; as the input name it is refused. "/Q" among the
// arguments read leaves out the banner and the range messages.
CommandLine parseCommandLine(std::string_view commandTail, TextWriter& console,
                             Host& host);

void printHelp(TextWriter& console);

// True when the arguments read name "-", standard output, as a file: the
// console is then standard error from its first line on, so that standard
// output holds the documents alone.
bool consoleOnStandardError(std::string_view commandTail);

}  // namespace kestron

#endif  // KESTRON_DRIVER_COMMAND_LINE_H_
