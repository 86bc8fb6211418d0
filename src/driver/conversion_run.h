// The conversion run: resolves a wildcard input into names, derives each
// output name, rejects unusable inputs with their "**ERROR**" lines, checks
// and identifies each store file, asks the optional question, converts the
// file, counts it, and at the end of a wildcard run prints the totals.
// Inputs are only ever read: no output may replace the file being read or
// the index.
#ifndef KESTRON_DRIVER_CONVERSION_RUN_H_
#define KESTRON_DRIVER_CONVERSION_RUN_H_

#include "driver/run_totals.h"

namespace kestron {

class Host;
class TextWriter;
struct ConversionOptions;

// Runs the conversion of the finished options; returns the totals.
RunTotals runConversion(Host& host, TextWriter& console,
                        const ConversionOptions& options);

void printRunTotals(TextWriter& console, const RunTotals& totals);

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONVERSION_RUN_H_
