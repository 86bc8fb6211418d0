#include "driver/conversion_run.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/console_messages.h"
#include "driver/conversion_options.h"
#include "driver/document_output.h"
#include "driver/output_names.h"
#include "driver/proceed_question.h"
#include "driver/run_outputs.h"
#include "driver/worker_pool.h"
#include "index/index_file.h"
#include "output/string_sink.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "platform/wildcard_match.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/store_timestamp.h"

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

// The console lines of a file converted while earlier files are still
// being converted, kept for later with their writer; used by one file
// after another (the writer's buffer is large, and a file's lines end at
// the start of a line).
struct BufferedConsole {
  explicit BufferedConsole(OutputEncoding encoding)
      : writer(ChannelKind::Console, sink, encoding) {}
  std::string bytes;
  StringSink sink{bytes};
  TextWriter writer;
};

// What the run keeps from its start to its end.
struct Run {
  Host& host;
  TextWriter& console;
  const ConversionOptions& options;
  RunOutcome outcome;
  std::unique_ptr<IndexFile> index;
  // The directory a wildcard pattern names; its matches are opened there.
  std::string inputDirectory;
  // The documents written so far, by output name and by the file each
  // became, with their input names: a later input whose output name is
  // one of them, or leads to one of them under another spelling, is
  // refused.
  std::map<std::string, std::string> written;
  std::map<FileIdentity, std::string> writtenFiles;
  // The look at the index once it is open: what the run appends to stays
  // that file, whatever happens to its name meanwhile.
  std::optional<NameLook> indexLook;
  // The store readers' window, allocated once for the whole run, when it
  // converts one file at a time.
  ReadBuffer readBuffer;
  // The console lines of the files completed since the run last waited,
  // when it converts several files at once: written in one piece before
  // it waits again.
  std::string completedConsole;
  // The /A question is asked before each file until it is answered A.
  bool asking = false;
  // The question was answered Q: no further file is converted.
  bool stopped = false;
  // The mailbox of /Mname, open for the whole run.
  std::unique_ptr<AppendedFile> mailbox = nullptr;

  void fail(ConsoleMessage message, std::string_view name = {}) {
    printMessage(console, message, name);
    outcome.failed = true;
  }
};

// The names of the file being converted.
struct FileNames {
  std::string inputName;
  // Empty until derived from the input name.
  std::string outputName;
  // The output name is the command line's second name.
  bool outputGiven = false;
  // The input could not be opened or read for the type its output name
  // depends on: the message, and the system's words.
  std::optional<ConsoleMessage> unreadable;
  std::string unreadableReason;
};

// One look at each name of the file, taken once and handed to every check
// that follows, so that no name is looked at twice for one file.
struct FileLooks {
  NameLook input;
  NameLook output;
};

FileLooks lookAtNames(const Run& run, const FileNames& names,
                      const std::string& inputPath) {
  // Standard output has no name, but may be a file all the same.
  if (run.options.toStandardOutput) {
    return {run.host.lookAt(inputPath), run.host.lookAtStandardOutput()};
  }
  return {run.host.lookAt(inputPath), run.host.lookAt(names.outputName)};
}

// Where a file stands in a run that converts several at once: read up to
// its document, rendered, or converted whole on a worker (its document
// created there too), until it is done with its read buffer.
enum class FileStage { Reading, Rendering, Whole, Done };

// One file of the run, from its name checks to its completion. The steps
// that read and render it touch nothing but what it holds, so they may
// run on a worker while the run's thread goes on with other files.
struct FileWork {
  FileNames names;
  FileLooks looks;
  std::unique_ptr<InputFile> input;
  ReadBuffer* readBuffer = nullptr;
  std::optional<StoreReader> reader;
  std::optional<StoreHeader> header;
  ItemSteps steps;
  // Where the file's console lines go: the run's console, or the buffer
  // while earlier files are still being converted.
  TextWriter* console = nullptr;
  std::unique_ptr<BufferedConsole> bufferedConsole;
  // The file got an error line.
  bool failed = false;
  // Its conversion ended before its item was converted: an error line, or
  // a "no" to the question.
  bool ended = false;
  // In a run converting several files at once: where its document will
  // stand (Host::placeOf; empty when unknown), while it may get one.
  std::string outputPlace;
  bool mayWriteDocument = false;
  FileStage stage = FileStage::Done;

  void fail(ConsoleMessage message, std::string_view name = {}) {
    printMessage(*console, message, name);
    failed = ended = true;
  }
};

// The two identification lines (three for a forum thread).
void printIdentification(TextWriter& console, const StoreHeader& header,
                         const FileNames& names) {
  console.text(itemTypeName(header.itemType));
  console.text(";  input file = ");
  console.systemText(names.inputName);
  console.text("   output file = ");
  console.systemText(names.outputName);
  console.lineEnd();
  if (header.itemType == ItemType::ForumThread) {
    console.text(header.forumName);
    console.text(" Forum   ");
    console.text("Section: ");
    console.text(header.sectionName);
    console.text("   Subject: ");
    console.text(header.subject);
    console.lineEnd();
  }
  console.text("Last updated: ");
  console.text(formatTimestamp(header.updated).date);
  console.lineEnd();
}

// True when the input or the output of the file is the index.
bool namesTheIndex(Run& run, const FileNames& names, FileLooks& looks) {
  const ConversionOptions& o = run.options;
  if (!o.writeIndex) return false;
  // Standard output is compared by the file it leads to, never by name.
  bool outputNamed = !o.toStandardOutput && !names.outputName.empty();
  if (names.inputName == o.indexName ||
      (outputNamed && names.outputName == o.indexName)) {
    return true;
  }
  NameLook unopened;
  NameLook& index =
      run.indexLook ? *run.indexLook : (unopened = run.host.lookAt(o.indexName));
  return run.host.sameLooked(index, looks.input) ||
         run.host.sameLooked(looks.output, index);
}

// The name checks that come before the input is read; the first that
// fails. The output comes first in each comparison: a name not there yet
// (the usual output) settles it without a look at the other.
std::optional<ConsoleMessage> failedNameCheck(Run& run, const FileNames& names,
                                              FileLooks& looks) {
  const ConversionOptions& o = run.options;
  const std::string& input = names.inputName;
  // Standard output is compared by the file it leads to, never by name.
  std::string_view output =
      o.toStandardOutput ? std::string_view() : std::string_view(names.outputName);
  if (!input.empty() && ((!output.empty() && input == output) ||
                         run.host.sameLooked(looks.output, looks.input))) {
    return ConsoleMessage::InputOutputIdentical;
  }
  if (namesTheIndex(run, names, looks)) return ConsoleMessage::IndexFileAsInput;
  if (input.empty()) return ConsoleMessage::InputNotFound;
  return std::nullopt;
}

// The item type byte of a store file, on which the extension of a mail
// output depends: 0 for a file too short to hold one or not there (which
// the checks of the file then tell), or why it could not be read.
struct TypeByte {
  uint8_t type = 0;
  std::optional<ConsoleMessage> failure;
  std::string reason;
};

TypeByte itemTypeByteOf(Run& run, const std::string& inputName) {
  NameLook look = run.host.lookAt(run.inputDirectory + inputName);
  std::unique_ptr<InputFile> input = run.host.openLooked(look);
  if (!input) {
    if (look.refused != NameLook::Refusal::System) return {};
    return {0, ConsoleMessage::CannotOpenInput, look.refusal};
  }
  uint8_t start[kItemTypeOffset + 1] = {};
  int64_t read = input->readAt(0, start, kItemTypeOffset + 1);
  if (read == InputFile::kReadError ||
      (read < kItemTypeOffset + 1 && read < input->size())) {
    return {0, ConsoleMessage::CannotReadInput, input->failureReason()};
  }
  return {read == kItemTypeOffset + 1 ? start[kItemTypeOffset] : uint8_t{0}, {}, {}};
}

// The names of a file to convert, its output name derived when none was
// given; under /Mname every item's output is the mailbox, under "-"
// standard output.
FileNames namesOf(Run& run, std::string inputName, std::string outputName) {
  const ConversionOptions& o = run.options;
  if (o.mailOutput && !o.mailboxName.empty()) {
    return {std::move(inputName), o.mailboxName, false, {}, {}};
  }
  if (o.toStandardOutput) {
    return {std::move(inputName), std::string(kStandardOutputName), true, {}, {}};
  }
  bool given = !outputName.empty();
  TypeByte type;
  if (!given) {
    if (o.mailOutput && !o.extensionGiven) type = itemTypeByteOf(run, inputName);
    outputName = deriveOutputName(o, inputName, type.type);
  }
  FileNames names{std::move(inputName), std::move(outputName), given, {}, {}};
  // A name made from a type that could not be read would be wrong: the
  // file is given up instead.
  names.unreadable = type.failure;
  names.unreadableReason = std::move(type.reason);
  return names;
}

// The input an earlier document of the run was converted from, when the
// output name leads to that document; null otherwise.
const std::string* writtenFrom(Run& run, const FileNames& names, NameLook& output) {
  // Standard output takes any number of documents.
  // So does the mailbox of /Mname.
  if (run.options.indexOnly || run.options.toStandardOutput || run.mailbox ||
      (run.written.empty() && run.writtenFiles.empty())) {
    return nullptr;
  }
  auto byName = run.written.find(names.outputName);
  if (byName != run.written.end()) return &byName->second;
  std::optional<FileIdentity> file = run.host.identify(output);
  if (!file) return nullptr;
  auto byFile = run.writtenFiles.find(*file);
  return byFile == run.writtenFiles.end() ? nullptr : &byFile->second;
}

// The document just put in place, under its name and as the file it is.
void noteWritten(Run& run, const FileNames& names) {
  run.written[names.outputName] = names.inputName;
  NameLook placed = run.host.lookAt(names.outputName);
  if (std::optional<FileIdentity> file = run.host.identify(placed)) {
    run.writtenFiles[*file] = names.inputName;
  }
}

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

void takeLooks(Run& run, FileWork& work) {
  work.looks = lookAtNames(run, work.names, run.inputDirectory + work.names.inputName);
}

// A name of the search that stands for several files differing only in
// case: only the one it opens is converted, and the console says so.
void reportCaseTwins(FileWork& work, const FoundFile& found) {
  if (found.spellings.empty()) return;
  std::string others;
  for (size_t i = 1; i < found.spellings.size(); ++i) {
    if (i > 1) others += ", ";
    others += found.spellings[i];
  }
  printFailure(*work.console, ConsoleMessage::CaseTwins,
               {found.spellings.front(), others});
  work.failed = true;
}

// The steps on the run's thread before the file is read: the input
// opened, the name checks and the check against the documents written so
// far. False when the file ended there, after its error line.
bool checkNames(Run& run, FileWork& work) {
  if (work.names.unreadable) {
    printFailure(*work.console, *work.names.unreadable, {work.names.inputName},
                 work.names.unreadableReason);
    work.failed = work.ended = true;
    return false;
  }
  // Opened before the name checks, which then compare the file opened
  // instead of looking at its name again; what they refuse is not read.
  work.input = run.host.openLooked(work.looks.input);
  if (std::optional<ConsoleMessage> failure =
          failedNameCheck(run, work.names, work.looks)) {
    work.fail(*failure, work.names.inputName);
    return false;
  }
  if (const std::string* earlier = writtenFrom(run, work.names, work.looks.output)) {
    printFailure(*work.console, ConsoleMessage::OutputWrittenInRun,
                 {work.names.inputName, work.names.outputName, *earlier});
    work.failed = work.ended = true;
    return false;
  }
  if (!work.input) {
    switch (work.looks.input.refused) {
      case NameLook::Refusal::None:
        work.fail(ConsoleMessage::InputEmptyOrMissing, work.names.inputName);
        break;
      case NameLook::Refusal::NotRegular:
        work.fail(ConsoleMessage::InputNotRegular, work.names.inputName);
        break;
      case NameLook::Refusal::System:
        printFailure(*work.console, ConsoleMessage::CannotOpenInput,
                     {work.names.inputName}, work.looks.input.refusal);
        work.failed = work.ended = true;
        break;
    }
    return false;
  }
  if (work.input->size() <= 0) {
    work.fail(ConsoleMessage::InputEmptyOrMissing, work.names.inputName);
    return false;
  }
  return true;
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

// The run's console is standard error while the documents go to standard
// output (which converts one file at a time: this is never needed then).
void showCompletedConsole(Run& run) {
  if (run.completedConsole.empty()) return;
  OutputFile& sink =
      run.options.toStandardOutput ? run.host.errorConsole() : run.host.console();
  sink.write(run.completedConsole);
  run.completedConsole.clear();
}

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

// Opens the index of /L; false, after its message, when there is none to
// write into. A store file named as the index is refused as an output
// would be (cutting it at a byte 26 would destroy it), unless the run's
// one file is the index itself: then the index gets no line, and that
// message says more.
bool openIndex(Run& run, bool refuseStoreFile) {
  const std::string& name = run.options.indexName;
  if (name.empty()) {
    run.fail(ConsoleMessage::NoIndexName);
    return false;
  }
  if (refuseStoreFile && isStoreFile(run.host, name)) {
    run.fail(ConsoleMessage::IndexIsStoreFile, name);
    return false;
  }
  Opened<IndexFile> index = openIndexFile(run.host, name);
  if (!index) {
    printFailure(run.console, ConsoleMessage::CannotOpenIndex, {name}, index.reason);
    run.outcome.failed = true;
    return false;
  }
  // Every line looks at the end first; an end that cannot be read now
  // would refuse them all.
  if (!index->endReadable()) {
    printFailure(run.console, ConsoleMessage::CannotReadIndex, {name},
                 index->failureReason());
    run.outcome.failed = true;
    return false;
  }
  run.index = std::move(index.file);
  run.indexLook = run.host.lookAt(name);
  return true;
}

// Why `mailbox` is no mbox to append to: "" when it holds something whose
// first line is no "From " line, the system's words when its start cannot
// be read; nothing for an empty file or an mbox.
std::optional<std::string> notAnMbox(AppendedFile& mailbox) {
  constexpr std::string_view kFromLine = "From ";
  int64_t size = mailbox.size();
  if (size == 0) return std::nullopt;
  char start[kFromLine.size()] = {};
  int64_t read = size < 0
                     ? InputFile::kReadError
                     : mailbox.readAt(0, reinterpret_cast<uint8_t*>(start), sizeof start);
  if (read == InputFile::kReadError) {
    std::string why = mailbox.failureReason();
    return why.empty() ? std::string("Input/output error") : why;
  }
  if (std::string_view(start, static_cast<size_t>(read)) == kFromLine) {
    return std::nullopt;
  }
  return std::string();
}

// Opens the mailbox of /Mname; false, after its message, when there is
// none to append to. It is never the index, nor a store file (unless the
// name checks refuse the run's one file anyway, as for the index).
bool openMailbox(Run& run, bool refuseStoreFile) {
  const std::string& name = run.options.mailboxName;
  const ConversionOptions& o = run.options;
  if (o.writeIndex && (name == o.indexName || run.host.sameFile(name, o.indexName))) {
    run.fail(ConsoleMessage::MailboxIsIndex, name);
    return false;
  }
  if (refuseStoreFile && isStoreFile(run.host, name)) {
    run.fail(ConsoleMessage::MailboxIsStoreFile, name);
    return false;
  }
  Opened<AppendedFile> mailbox = run.host.appendMailbox(name);
  if (!mailbox) {
    if (mailbox.notRegular) {
      run.fail(ConsoleMessage::MailboxNotRegular, name);
      return false;
    }
    printFailure(run.console, ConsoleMessage::CannotOpenMailbox, {name}, mailbox.reason);
    run.outcome.failed = true;
    return false;
  }
  // Messages appended to anything else would be lost in it, or would
  // spoil it (a text file, a message file with CR LF line ends). The run's
  // one file as its own mailbox is refused by the name checks.
  std::optional<std::string> why;
  if (refuseStoreFile) why = notAnMbox(*mailbox);
  if (why) {
    if (why->empty()) {
      run.fail(ConsoleMessage::MailboxNotMbox, name);
    } else {
      printFailure(run.console, ConsoleMessage::CannotReadMailbox, {name}, *why);
      run.outcome.failed = true;
    }
    return false;
  }
  run.mailbox = std::move(mailbox.file);
  return true;
}

}  // namespace

void printRunTotals(TextWriter& console, const RunTotals& totals, bool quiet) {
  if (quiet) return;
  int32_t files = 0, messages = 0;
  for (int type = 1; type <= kItemTypeCount; ++type) {
    files += totals.fileTotal[type];
    messages += totals.messageTotal[type];
  }
  console.text("Total files processed:");
  console.number(files);
  console.text("  Total messages processed:");
  console.number(messages);
  console.lineEnd();
  for (int type = 1; type <= kItemTypeCount; ++type) {
    if (totals.messageTotal[type] == 0) continue;
    console.text(itemTypeName(static_cast<uint8_t>(type)));
    console.text("s:");
    console.number(totals.fileTotal[type]);
    console.text("  Total messages:");
    console.number(totals.messageTotal[type]);
    console.lineEnd();
  }
}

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
