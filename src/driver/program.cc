#include "driver/program.h"

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "output/text_writer.h"
#include "platform/host.h"

namespace kestron {

int runProgram(Host& host, std::string_view commandTail) {
  bool onStandardError = consoleOnStandardError(commandTail);
  // A console that shows UTF-8 gets it, its store texts translated from
  // code page 437; anything else gets the program's bytes (or, under /U,
  // UTF-8 as the documents do).
  ConsoleTraits traits = host.consoleTraits(onStandardError ? StandardStream::Error
                                                            : StandardStream::Output);
  TextWriter console(ChannelKind::Console,
                     onStandardError ? host.errorConsole() : host.console(),
                     traits.utf8 ? OutputEncoding::Utf8 : OutputEncoding::CodePage437);
  CommandLine commandLine = parseCommandLine(commandTail, console, host);
  int status = 0;
  switch (commandLine.outcome) {
    case CommandLineOutcome::Convert:
      status = runConversion(host, console, commandLine.options).failed ? 1 : 0;
      break;
    case CommandLineOutcome::HelpShown:
    case CommandLineOutcome::VersionShown:
      break;
    case CommandLineOutcome::Refused:
      status = 1;
      break;
  }
  console.flush();
  return status;
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace kestron
