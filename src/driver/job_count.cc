#include "driver/job_count.h"

#include <algorithm>

#include "driver/conversion_options.h"
#include "platform/host.h"

namespace kestron {

// How many files the run converts at once: one but in a wildcard run of
// several files without questions (they come in order) and with documents
// in files or the mailbox of /Mname (standard output takes them one after
// the other), else /J or one per processor, at most one per file and no
// more than the host can keep documents safe at once.
size_t jobsFor(Run& run, bool wildcardRun, size_t files) {
  const ConversionOptions& o = run.options;
  if (!wildcardRun || o.askEach || o.toStandardOutput) return 1;
  int jobs = o.jobs > 0 ? o.jobs : run.host.processorCount();
  jobs =
      std::clamp<int>(jobs, 1, std::min<int>(kMaximumJobs, run.host.documentsAtOnce()));
  return std::min(static_cast<size_t>(jobs), files);
}

}  // namespace kestron
