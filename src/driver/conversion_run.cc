#include "driver/conversion_run.h"

#include <string>
#include <vector>

#include "driver/console_messages.h"
#include "driver/conversion_options.h"
#include "driver/file_pipeline.h"
#include "driver/files_at_once.h"
#include "driver/index_and_mailbox.h"
#include "driver/job_count.h"
#include "driver/name_checks.h"
#include "driver/output_names.h"
#include "driver/run_names.h"
#include "driver/run_outputs.h"
#include "driver/run_state.h"
#include "index/index_file.h"
#include "platform/host.h"
#include "platform/wildcard_match.h"

namespace kestron {

RunOutcome runConversion(Host& host, TextWriter& console,
                         const ConversionOptions& options) {
  Run run{host, console, options, {}, nullptr, {},    {},
          {},   {},      {},      {}, false,   false, nullptr};
  const ConversionOptions& o = options;
  run.asking = o.askEach && !o.indexOnly;

  // A wildcard run converts the matches one after the other; the output
  // name given, if any, serves the first of them only.
  bool wildcardRun = hasWildcard(o.inputName);
  std::vector<FoundFile> matches;
  if (wildcardRun) {
    run.inputDirectory = std::string(directoryPart(o.inputName));
    matches =
        withoutRunOutputs(host, o, run.inputDirectory, host.findMatches(o.inputName));
    if (matches.empty()) {
      run.fail(ConsoleMessage::InputNotFound);
      printRunTotals(console, run.outcome.totals, o.quiet);
      return run.outcome;
    }
  } else {
    matches.push_back({o.inputName, {}});
  }

  // A single file whose input or output is the index itself is better
  // told so than that the index is a store file; any other refusal of its
  // names comes after the index's own.
  bool fileIsIndex = false;
  if (!wildcardRun) {
    FileNames names = namesOf(run, o.inputName, o.outputName);
    FileLooks looks = lookAtNames(run, names, o.inputName);
    fileIsIndex = namesTheIndex(run, names, looks);
  }
  if (o.writeIndex && !openIndex(run, !fileIsIndex)) {
    if (wildcardRun) printRunTotals(console, run.outcome.totals, o.quiet);
    return run.outcome;
  }
  // The same holds for a single file that is the mailbox itself.
  bool fileIsMailbox = !wildcardRun && (o.inputName == o.mailboxName ||
                                        host.sameFile(o.inputName, o.mailboxName));
  if (o.mailOutput && !o.mailboxName.empty() && !o.indexOnly &&
      !openMailbox(run, !fileIsMailbox)) {
    if (run.index) run.index->close();
    if (wildcardRun) printRunTotals(console, run.outcome.totals, o.quiet);
    return run.outcome;
  }

  size_t jobs = jobsFor(run, wildcardRun, matches.size());
  if (jobs > 1) {
    convertAtOnce(run, matches, jobs);
  } else {
    convertOneAtATime(run, matches);
  }

  if (run.mailbox && !run.mailbox->close()) {
    printFailure(console, ConsoleMessage::CannotWriteMailbox, {o.mailboxName},
                 run.mailbox->failureReason());
    run.outcome.failed = true;
  }
  if (run.index && !run.index->close()) {
    printFailure(console, ConsoleMessage::CannotWriteIndex, {o.indexName},
                 run.index->failureReason());
    run.outcome.failed = true;
  }
  if (wildcardRun) printRunTotals(console, run.outcome.totals, o.quiet);
  return run.outcome;
}

}  // namespace kestron
