#include "driver/files_at_once.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/conversion_options.h"
#include "driver/document_output.h"
#include "driver/file_pipeline.h"
#include "driver/name_checks.h"
#include "driver/run_console.h"
#include "driver/run_names.h"
#include "driver/worker_pool.h"
#include "platform/host.h"

namespace kestron {
namespace {

// A run converting several files at once keeps up to this many files per
// job between their name checks and their completion, so that a large
// file waiting for its turn does not hold up the jobs behind it: a file
// read and rendered keeps only its documents' buffers (its read buffer
// goes to the next file). Never more than the host can keep documents at
// once (Host::documentsAtOnce), as each may hold one. A record for the
// mailbox of /Mname waits in a scratch file, not in memory.
constexpr size_t kFilesAheadPerJob = 4;
// A file this small is read and rendered in less time than it takes to
// hand it to a worker and take it back.
constexpr int64_t kSmallFile = 16 * 1024;
// Files up to this size are converted in less time than it takes to wake
// a worker for each: one is woken for so many of them, which it (or
// another worker that is awake) converts one after the other.
constexpr int64_t kQuickFile = 64 * 1024;
constexpr size_t kQuickFilesPerWake = 4;

using FilesInFlight = std::deque<std::unique_ptr<FileWork>>;

// The latest file in flight whose document may stand where a new file
// reads (`inputPlace`) or writes (`outputPlace`): the new file's name
// checks wait for its completion, so that they see what a run converting
// one file at a time would see. An unknown place meets every other.
std::optional<size_t> latestMeeting(const FilesInFlight& inFlight,
                                    const std::string& inputPlace,
                                    const std::string& outputPlace) {
  for (size_t i = inFlight.size(); i-- > 0;) {
    const FileWork& other = *inFlight[i];
    if (!other.mayWriteDocument) continue;
    if (other.outputPlace.empty() || inputPlace.empty() || outputPlace.empty() ||
        other.outputPlace == outputPlace || other.outputPlace == inputPlace) {
      return i;
    }
  }
  return std::nullopt;
}

// What a run converting several files at once keeps while it does.
struct FilesAtOnce {
  FilesAtOnce(Run& theRun, size_t jobs)
      : run(theRun),
        readBuffers(jobs),
        filesAhead(
            std::min<size_t>(kFilesAheadPerJob * jobs, theRun.host.documentsAtOnce())) {
    for (ReadBuffer& buffer : readBuffers) freeBuffers.push_back(&buffer);
    // The workers start with interrupts held, as the run's thread holds
    // them now: none reaches a worker before it keeps them away for good
    // (startWorkerThread), which could end the run while the run's thread
    // puts a document and its index line in place.
    run.host.holdInterrupts();
    pool = std::make_unique<WorkerPool>(static_cast<int>(jobs),
                                        [&host = run.host] { host.startWorkerThread(); });
    run.host.releaseInterrupts();
  }

  Run& run;
  // One read buffer per job, lent to a file while it is read and rendered;
  // given back only once the workers have ended (with other threads
  // running, giving back memory costs more).
  std::vector<ReadBuffer> readBuffers;
  const size_t filesAhead;
  std::unique_ptr<WorkerPool> pool;
  std::vector<ReadBuffer*> freeBuffers;
  // The consoles of completed files, for the next ones.
  std::vector<std::unique_ptr<BufferedConsole>> freeConsoles;
  FilesInFlight inFlight;
  size_t first = 0;  // the number of the file in front of inFlight
  size_t next = 0;   // the number of the next file to check
  // Quick files handed to the workers so far (kQuickFilesPerWake).
  size_t quickFiles = 0;
  // The file the next one waits for, as long as it is in flight.
  std::optional<size_t> awaited;
};

// A file read and rendered, or ended, is done with its read buffer.
void doneReading(FilesAtOnce& at, FileWork& work) {
  work.stage = FileStage::Done;
  if (work.readBuffer) at.freeBuffers.push_back(work.readBuffer);
  work.readBuffer = nullptr;
}

// The name checks of the next file, which then goes to a worker, or waits
// for its console turn after its error line. False, with nothing done,
// when it must wait for a file in flight whose document may meet it.
bool checkNextFile(FilesAtOnce& at, const FoundFile& found) {
  Run& run = at.run;
  const ConversionOptions& o = run.options;
  auto work = std::make_unique<FileWork>();
  if (at.freeConsoles.empty()) {
    work->bufferedConsole = std::make_unique<BufferedConsole>(run.console.encoding());
  } else {
    work->bufferedConsole = std::move(at.freeConsoles.back());
    at.freeConsoles.pop_back();
  }
  work->console = &work->bufferedConsole->writer;
  work->names = namesOf(run, found.name, at.next == 0 ? o.outputName : "");
  takeLooks(run, *work);
  // The mailbox's records are appended in the order of the files by their
  // completions and meet no name check: the mailbox as an input is refused
  // whatever it holds.
  bool placedDocuments = !o.indexOnly && !run.mailbox;
  if (placedDocuments) {
    work->outputPlace = run.host.placeOf(work->looks.output);
    std::optional<size_t> meeting = latestMeeting(
        at.inFlight, run.host.placeOf(work->looks.input), work->outputPlace);
    if (meeting) {
      at.awaited = at.first + *meeting;
      return false;
    }
  }
  reportCaseTwins(*work, found);
  bool checked = checkNames(run, *work);
  // A worker creates the document too where the host allows it (or where
  // there is none: the mailbox's records are made on the run's thread).
  bool whole = checked && !run.mailbox &&
               (o.indexOnly || run.host.createsAnywhere(work->looks.output));
  if (checked && work->input->size() <= kSmallFile) {
    // Converted here at once: handing it to a worker would cost more (and
    // a run of such files makes its calls in the same order every time).
    work->readBuffer = &run.readBuffer;
    convertChecked(run, *work);
    work->readBuffer = nullptr;
    // Its document waits for its turn like any other.
    work->mayWriteDocument = placedDocuments && work->steps.document;
  } else if (!work->ended) {
    work->mayWriteDocument = placedDocuments;
    work->readBuffer = at.freeBuffers.back();
    at.freeBuffers.pop_back();
    work->stage = whole ? FileStage::Whole : FileStage::Reading;
    bool quick = whole && work->input->size() <= kQuickFile;
    bool wake = !quick || at.quickFiles++ % kQuickFilesPerWake == 0;
    at.pool->submit(
        at.next,
        [&run, file = work.get(), whole] {
          readHeader(*file, !run.options.indexOnly && !run.options.quiet);
          if (file->ended) return;
          ItemConversion conversion = conversionOf(run, *file);
          planItem(conversion, file->steps);
          if (!whole) return;
          createItemDocument(conversion, file->steps);
          renderItem(conversion, file->steps);
          checkItemInput(conversion, file->steps);
        },
        wake);
  }
  at.inFlight.push_back(std::move(work));
  ++at.next;
  return true;
}

// The tag of a task that ends a completed document.
constexpr size_t kReleaseTask = SIZE_MAX;

// A document, once in place, may leave work behind when it goes (the old
// file it replaced is freed then): a worker that is awake takes that,
// unless the file is small (its document replaced at most a small file;
// and a run of such files makes all its calls on the run's thread, in the
// same order every time).
void releaseDocument(FilesAtOnce& at, FileWork& work) {
  if (!work.steps.document || work.input->size() <= kSmallFile) return;
  TextWriter* document = work.steps.document.release();
  at.pool->submit(
      kReleaseTask, [document] { delete document; }, false);
}

// A task finished: a file read far enough to want its document gets it
// here, and goes on to be rendered.
void takeBackTask(FilesAtOnce& at) {
  size_t finished = at.pool->takeFinished();
  if (finished == kReleaseTask) return;
  FileWork& work = *at.inFlight[finished - at.first];
  if (work.stage == FileStage::Rendering) {
    doneReading(at, work);
    return;
  }
  if (work.stage == FileStage::Whole) {
    if (work.ended || work.steps.givenUp) work.mayWriteDocument = false;
    doneReading(at, work);
    return;
  }
  if (!work.ended) createItemDocument(conversionOf(at.run, work), work.steps);
  if (work.ended || work.steps.givenUp) {
    work.mayWriteDocument = false;
    doneReading(at, work);
    return;
  }
  work.stage = FileStage::Rendering;
  at.pool->submit(finished, [&run = at.run, file = &work] {
    ItemConversion conversion = conversionOf(run, *file);
    renderItem(conversion, file->steps);
    checkItemInput(conversion, file->steps);
  });
}

}  // namespace

// Converts up to `jobs` files at once, writing exactly what
// convertOneAtATime writes. The run's thread takes the steps that decide
// the order of names and of the index, in the order of the files: the name
// checks and each completion, and the creation of each document where the
// host cannot create it on a worker (Host::createsAnywhere); the workers
// read the files, create the documents the host lets them, and render the
// documents and the console lines, which wait in the file's buffer until
// every earlier file is complete.
void convertAtOnce(Run& run, const std::vector<FoundFile>& matches, size_t jobs) {
  run.console.flush();
  FilesAtOnce at(run, jobs);
  while (at.first < matches.size()) {
    // The files done in front are completed before further ones are
    // checked, which then go to the workers several at a time.
    bool frontDone =
        !at.inFlight.empty() && at.inFlight.front()->stage == FileStage::Done;
    while (!frontDone && at.next < matches.size() && !at.freeBuffers.empty() &&
           at.inFlight.size() < at.filesAhead &&
           !(at.awaited && *at.awaited >= at.first)) {
      at.awaited.reset();
      if (!checkNextFile(at, matches[at.next])) break;
    }
    FileWork& front = *at.inFlight.front();
    if (front.stage == FileStage::Done) {
      completeFile(run, front);
      releaseDocument(at, front);
      at.freeConsoles.push_back(std::move(front.bufferedConsole));
      at.inFlight.pop_front();
      ++at.first;
      continue;
    }
    // Nothing can be completed before another task is finished.
    showCompletedConsole(run);
    takeBackTask(at);
  }
  showCompletedConsole(run);
  // Giving the read buffers back takes a while: the workers share it.
  for (ReadBuffer& buffer : at.readBuffers) {
    at.pool->submit(kReleaseTask, [&buffer] { buffer = ReadBuffer(); });
  }
}

}  // namespace kestron
