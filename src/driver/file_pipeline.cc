#include "driver/file_pipeline.h"

#include <cstddef>
#include <vector>

#include "driver/conversion_options.h"
#include "driver/name_checks.h"
#include "driver/proceed_question.h"
#include "driver/run_console.h"
#include "driver/run_names.h"
#include "output/text_writer.h"
#include "store/store_header.h"
#include "store/store_reader.h"

namespace kestron {

// The /A question for the file just identified: true to convert it.
bool proceeds(Run& run) {
  switch (askToProceed(run.host, run.console)) {
    case ProceedAnswer::Yes:
      return true;
    case ProceedAnswer::All:
      run.asking = false;
      return true;
    case ProceedAnswer::No:
      return false;
    case ProceedAnswer::Quit:
      run.stopped = true;
      return false;
  }
  return false;
}

// Any thread: the store header read and checked, and the file identified
// unless `identify` is false.
void readHeader(FileWork& work, bool identify) {
  work.reader.emplace(*work.input, *work.readBuffer);
  work.header = readStoreHeader(*work.reader, work.input->size());
  if (work.reader->readFailed()) {
    // The header may be sound where it could not be read: say so rather
    // than call the file invalid.
    printFailure(*work.console, ConsoleMessage::CannotReadInput, {work.names.inputName},
                 work.input->failureReason());
    work.failed = work.ended = true;
    return;
  }
  if (!work.header) {
    work.fail(ConsoleMessage::NotAStoreFile, work.names.inputName);
    return;
  }
  if (identify) printIdentification(*work.console, *work.header, work.names);
}

ItemConversion conversionOf(Run& run, FileWork& work) {
  return {run.host,           *work.console,        run.index.get(),
          run.options,        work.names.inputName, work.names.outputName,
          *work.reader,       *work.header,         work.names.outputGiven,
          &work.looks.output, run.mailbox.get()};
}

// The completion of one file, on the run's thread, once per file and in
// the order of the files: its document put in place and its index line
// written (or neither), its console lines shown, the totals and the
// documents written so far brought up to date.
void completeFile(Run& run, FileWork& work) {
  // A damaged file is converted and counted, and named by its error line.
  if (work.steps.damage.first.found()) work.failed = true;
  if (!work.ended) {
    ItemResult result = completeItem(conversionOf(run, work), work.steps);
    if (result.runError) run.outcome.failed = true;
    if (!result.converted) {
      work.failed = true;
    } else {
      if (!run.options.indexOnly && !run.options.toStandardOutput) {
        noteWritten(run, work.names);
      }
      auto type = static_cast<size_t>(work.header->itemType);
      run.outcome.totals.fileTotal[type] += 1;
      run.outcome.totals.messageTotal[type] += result.messageCount;
    }
  }
  if (work.failed) run.outcome.failed = true;
  if (work.bufferedConsole) {
    // Whole lines: the run's console stands at the start of a line.
    work.bufferedConsole->writer.flush();
    run.completedConsole += work.bufferedConsole->bytes;
    work.bufferedConsole->bytes.clear();
  } else {
    run.console.flush();
  }
}

// The steps of a file that passed its name checks, up to its completion,
// on the run's thread: read, asked about under /A, and rendered.
void convertChecked(Run& run, FileWork& work) {
  const ConversionOptions& o = run.options;
  // Under /Q the lines stay where the question asks about them.
  readHeader(work, !o.indexOnly && (!o.quiet || run.asking));
  if (!work.ended && run.asking && !proceeds(run)) work.ended = true;
  if (work.ended) return;
  ItemConversion conversion = conversionOf(run, work);
  planItem(conversion, work.steps);
  createItemDocument(conversion, work.steps);
  renderItem(conversion, work.steps);
}

// Converts the files one at a time, each from its name checks to its
// completion; the question of /A comes between its identification and
// its document.
void convertOneAtATime(Run& run, const std::vector<FoundFile>& matches) {
  const ConversionOptions& o = run.options;
  for (size_t next = 0; next < matches.size() && !run.stopped; ++next) {
    FileWork work;
    work.console = &run.console;
    work.readBuffer = &run.readBuffer;
    work.names = namesOf(run, matches[next].name, next == 0 ? o.outputName : "");
    reportCaseTwins(work, matches[next]);
    takeLooks(run, work);
    if (checkNames(run, work)) convertChecked(run, work);
    completeFile(run, work);
  }
}

}  // namespace kestron
