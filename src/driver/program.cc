#include "driver/program.h"

#include "driver/command_line.h"
#include "driver/conversion_run.h"
#include "output/text_writer.h"
#include "platform/host.h"

namespace kestron {

int runProgram(Host& host, std::string_view commandTail) {
  TextWriter console(ChannelKind::Console, consoleOnStandardError(commandTail)
                                               ? host.errorConsole()
                                               : host.console());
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
