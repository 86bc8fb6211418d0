// The whole program as one call: banner, command line, conversion run. It
// works only through the Host, so it runs the same on the real disk and on
// a virtual one. The console writes UTF-8 where the host says it shows
// UTF-8 (a terminal of a UTF-8 locale, a Windows console), else the bytes
// it writes into a file or a pipe.
#ifndef KESTRON_DRIVER_PROGRAM_H_
#define KESTRON_DRIVER_PROGRAM_H_

#include <string>
#include <string_view>

namespace kestron {

class Host;

// Runs the program on the command tail (the text after the program name);
// returns the exit status: 0 when every file was converted or skipped at
// the question (and for the help screen), 1 when any file got an error
// line or the run could not start.
int runProgram(Host& host, std::string_view commandTail);

// The command tail of arguments the system handed over already separated:
// the arguments joined with one blank each.
std::string joinArguments(int argc, const char* const* argv);

}  // namespace kestron

#endif  // KESTRON_DRIVER_PROGRAM_H_
