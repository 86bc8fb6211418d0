// How many files a run converts at once: the policy that turns /Jn, the
// processors, the kind of run and the host's limits into a number of jobs.
#ifndef KESTRON_DRIVER_JOB_COUNT_H_
#define KESTRON_DRIVER_JOB_COUNT_H_

#include <cstddef>

#include "driver/run_state.h"

namespace kestron {

size_t jobsFor(Run& run, bool wildcardRun, size_t files);

}  // namespace kestron

#endif  // KESTRON_DRIVER_JOB_COUNT_H_
