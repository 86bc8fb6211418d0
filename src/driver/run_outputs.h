// The files a wildcard run writes are no inputs of it. Among the matches
// of the run's pattern, one that the document of another match (or the
// mailbox of /Mname) would replace is left out before the run starts:
// "*.*" in a folder where an earlier run left its documents beside the
// store files converts the store files, and never reads a document the
// run writes, or will write, as an input. A store file is never replaced
// by an output, so it stays an input whatever names it; nothing else
// could be converted, so leaving it out loses nothing. A match whose own
// document would replace it stays, and the name checks refuse it by name.
#ifndef KESTRON_DRIVER_RUN_OUTPUTS_H_
#define KESTRON_DRIVER_RUN_OUTPUTS_H_

#include <string_view>
#include <vector>

#include "platform/host.h"

namespace kestron {

struct ConversionOptions;

// `matches` (found in `inputDirectory`, bare names) without those that
// are outputs of other matches, in their order.
std::vector<FoundFile> withoutRunOutputs(Host& host, const ConversionOptions& options,
                                         std::string_view inputDirectory,
                                         std::vector<FoundFile> matches);

}  // namespace kestron

#endif  // KESTRON_DRIVER_RUN_OUTPUTS_H_
