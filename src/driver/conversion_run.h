// The conversion run: resolves a wildcard input into names, derives each
// output name, rejects unusable inputs with their "**ERROR**" lines, checks
// and identifies each store file, asks the optional question, converts the
// file, counts it, and at the end of a wildcard run prints the totals.
// Inputs are only ever read: no output may replace the file being read, the
// index, or a document written earlier in the same run. A wildcard run
// converts several files at once (/Jn) and writes exactly what it writes
// one file at a time: the steps that use the host or the index stay on the
// run's thread, in the order of the files, and the reading and rendering
// go to workers.
#ifndef KESTRON_DRIVER_CONVERSION_RUN_H_
#define KESTRON_DRIVER_CONVERSION_RUN_H_

#include "driver/run_totals.h"

namespace kestron {

class Host;
class TextWriter;
struct ConversionOptions;

struct RunOutcome {
  RunTotals totals;
  // Some file got an error line, or the run could not start.
  bool failed = false;
};

// Runs the conversion of the finished options.
RunOutcome runConversion(Host& host, TextWriter& console,
                         const ConversionOptions& options);

// The totals of a wildcard run; nothing under /Q.
void printRunTotals(TextWriter& console, const RunTotals& totals, bool quiet = false);

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONVERSION_RUN_H_
