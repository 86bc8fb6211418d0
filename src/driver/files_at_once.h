// The conversion of several files at once (/Jn): the run's thread takes
// each file's name checks and its completion, in the order of the files,
// and hands the reading and rendering to a pool of workers, keeping a
// bounded number of files in flight between the two; it writes exactly
// what a run converting one file at a time writes.
#ifndef KESTRON_DRIVER_FILES_AT_ONCE_H_
#define KESTRON_DRIVER_FILES_AT_ONCE_H_

#include <cstddef>
#include <vector>

#include "driver/run_state.h"
#include "platform/host.h"

namespace kestron {

// Converts up to `jobs` files at once, writing exactly what
// convertOneAtATime writes.
void convertAtOnce(Run& run, const std::vector<FoundFile>& matches, size_t jobs);

}  // namespace kestron

#endif  // KESTRON_DRIVER_FILES_AT_ONCE_H_
