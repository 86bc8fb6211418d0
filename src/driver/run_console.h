// The run's own console lines: the identification of each store file, the
// totals of a wildcard run, and the console lines of the files completed
// while the run converts several at once, shown in one piece.
#ifndef KESTRON_DRIVER_RUN_CONSOLE_H_
#define KESTRON_DRIVER_RUN_CONSOLE_H_

#include "driver/run_state.h"

namespace kestron {

class TextWriter;
struct StoreHeader;

// The two identification lines (three for a forum thread).
void printIdentification(TextWriter& console, const StoreHeader& header,
                         const FileNames& names);

void showCompletedConsole(Run& run);

}  // namespace kestron

#endif  // KESTRON_DRIVER_RUN_CONSOLE_H_
