#include "driver/conversion_run.h"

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
#include "index/index_file.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "platform/wildcard_match.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/store_timestamp.h"

namespace kestron {
namespace {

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
  // The store readers' window, allocated once for the whole run.
  ReadBuffer readBuffer;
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

// The two identification lines (three for a forum thread).
void printIdentification(TextWriter& console, const StoreHeader& header,
                         const FileNames& names) {
  console.text(itemTypeName(header.itemType));
  console.text(";  input file = ");
  console.text(names.inputName);
  console.text("   output file = ");
  console.text(names.outputName);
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
  NameLook& index = run.indexLook ? *run.indexLook
                                  : (unopened = run.host.lookAt(o.indexName));
  return run.host.sameLooked(index, looks.input) ||
         run.host.sameLooked(looks.output, index);
}

// The name checks that come before the input is read; the first that
// fails. The output comes first in each comparison: a name not there yet
// (the usual output) settles it without a look at the other.
std::optional<ConsoleMessage> failedNameCheck(Run& run,
                                              const FileNames& names,
                                              FileLooks& looks) {
  const ConversionOptions& o = run.options;
  const std::string& input = names.inputName;
  // Standard output is compared by the file it leads to, never by name.
  std::string_view output = o.toStandardOutput
                                ? std::string_view()
                                : std::string_view(names.outputName);
  if (!input.empty() &&
      ((!output.empty() && input == output) ||
       run.host.sameLooked(looks.output, looks.input))) {
    return ConsoleMessage::InputOutputIdentical;
  }
  if (namesTheIndex(run, names, looks)) return ConsoleMessage::IndexFileAsInput;
  if (input.empty()) return ConsoleMessage::InputNotFound;
  return std::nullopt;
}

// The item type byte of a store file, 0 when it cannot be read: the
// extension of a mail output depends on it.
uint8_t itemTypeByteOf(Run& run, const std::string& inputName) {
  NameLook look = run.host.lookAt(run.inputDirectory + inputName);
  uint8_t start[kItemTypeOffset + 1] = {};
  return run.host.readStart(look, start, kItemTypeOffset + 1) ==
                 kItemTypeOffset + 1
             ? start[kItemTypeOffset]
             : 0;
}

// The names of a file to convert, its output name derived when none was
// given; under /Mname every item's output is the mailbox, under "-"
// standard output.
FileNames namesOf(Run& run, std::string inputName, std::string outputName) {
  const ConversionOptions& o = run.options;
  if (o.mailOutput && !o.mailboxName.empty()) {
    return {std::move(inputName), o.mailboxName, false};
  }
  if (o.toStandardOutput) {
    return {std::move(inputName), std::string(kStandardOutputName), true};
  }
  bool given = !outputName.empty();
  if (!given) {
    uint8_t type = o.mailOutput && !o.extensionGiven
                       ? itemTypeByteOf(run, inputName) : 0;
    outputName = deriveOutputName(o, inputName, type);
  }
  return {std::move(inputName), std::move(outputName), given};
}

// The input an earlier document of the run was converted from, when the
// output name leads to that document; null otherwise.
const std::string* writtenFrom(Run& run, const FileNames& names,
                               NameLook& output) {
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

void convertFile(Run& run, const FileNames& names) {
  const ConversionOptions& options = run.options;
  std::string inputPath = run.inputDirectory + names.inputName;
  FileLooks looks = lookAtNames(run, names, inputPath);
  // Opened before the name checks, which then compare the file opened
  // instead of looking at its name again; what they refuse is not read.
  std::unique_ptr<InputFile> input = run.host.openLooked(looks.input);
  if (std::optional<ConsoleMessage> failure =
          failedNameCheck(run, names, looks)) {
    run.fail(*failure);
    return;
  }
  if (const std::string* earlier = writtenFrom(run, names, looks.output)) {
    printFailure(run.console, ConsoleMessage::OutputWrittenInRun,
                 {names.inputName, names.outputName, *earlier});
    run.outcome.failed = true;
    return;
  }
  if (!input) {
    switch (looks.input.refused) {
      case NameLook::Refusal::None:
        run.fail(ConsoleMessage::InputEmptyOrMissing, names.inputName);
        break;
      case NameLook::Refusal::NotRegular:
        run.fail(ConsoleMessage::InputNotRegular, names.inputName);
        break;
      case NameLook::Refusal::System:
        printFailure(run.console, ConsoleMessage::CannotOpenInput,
                     {names.inputName}, looks.input.refusal);
        run.outcome.failed = true;
        break;
    }
    return;
  }
  if (input->size() <= 0) {
    run.fail(ConsoleMessage::InputEmptyOrMissing, names.inputName);
    return;
  }
  StoreReader reader(*input, run.readBuffer);
  std::optional<StoreHeader> header = readStoreHeader(reader, input->size());
  if (reader.readFailed()) {
    // The header may be sound where it could not be read: say so rather
    // than call the file invalid.
    printFailure(run.console, ConsoleMessage::CannotReadInput,
                 {names.inputName}, input->failureReason());
    run.outcome.failed = true;
    return;
  }
  if (!header) {
    run.fail(ConsoleMessage::NotAStoreFile, names.inputName);
    return;
  }
  if (!options.indexOnly) {
    // Under /Q the lines stay where the question asks about them.
    if (!options.quiet || run.asking) {
      printIdentification(run.console, *header, names);
    }
    if (run.asking && !proceeds(run)) return;
  }

  ItemResult result = convertItem({run.host, run.console, run.index.get(),
                                   options, names.inputName, names.outputName,
                                   reader, *header, names.outputGiven,
                                   &looks.output, run.mailbox.get()});
  if (!result.converted) {
    run.outcome.failed = true;
    return;
  }
  if (!options.indexOnly && !options.toStandardOutput) noteWritten(run, names);
  auto type = static_cast<size_t>(header->itemType);
  run.outcome.totals.fileTotal[type] += 1;
  run.outcome.totals.messageTotal[type] += result.messageCount;
}

// A name of the search that stands for several files differing only in
// case: only the one it opens is converted, and the console says so.
void reportCaseTwins(Run& run, const FoundFile& found) {
  if (found.spellings.empty()) return;
  std::string others;
  for (size_t i = 1; i < found.spellings.size(); ++i) {
    if (i > 1) others += ", ";
    others += found.spellings[i];
  }
  printFailure(run.console, ConsoleMessage::CaseTwins,
               {found.spellings.front(), others});
  run.outcome.failed = true;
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
    printFailure(run.console, ConsoleMessage::CannotOpenIndex, {name},
                 index.reason);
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
  Opened<AppendedFile> mailbox = run.host.appendFile(name);
  if (!mailbox) {
    printFailure(run.console, ConsoleMessage::CannotOpenMailbox, {name},
                 mailbox.reason);
    run.outcome.failed = true;
    return false;
  }
  run.mailbox = std::move(mailbox.file);
  return true;
}

}  // namespace

void printRunTotals(TextWriter& console, const RunTotals& totals,
                    bool quiet) {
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
  Run run{host, console, options, {}, nullptr, {}, {}, {}, {}, {}};
  const ConversionOptions& o = options;
  run.asking = o.askEach && !o.indexOnly;

  // A wildcard run converts the matches one after the other; the output
  // name given, if any, serves the first of them only.
  bool wildcardRun = hasWildcard(o.inputName);
  std::vector<FoundFile> matches;
  if (wildcardRun) {
    run.inputDirectory = std::string(directoryPart(o.inputName));
    matches = host.findMatches(o.inputName);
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
  bool fileIsMailbox =
      !wildcardRun && (o.inputName == o.mailboxName ||
                       host.sameFile(o.inputName, o.mailboxName));
  if (o.mailOutput && !o.mailboxName.empty() && !o.indexOnly &&
      !openMailbox(run, !fileIsMailbox)) {
    if (run.index) run.index->close();
    if (wildcardRun) printRunTotals(console, run.outcome.totals, o.quiet);
    return run.outcome;
  }

  for (size_t next = 0; next < matches.size() && !run.stopped; ++next) {
    reportCaseTwins(run, matches[next]);
    convertFile(run, namesOf(run, matches[next].name,
                             next == 0 ? o.outputName : ""));
    console.flush();
  }

  if (run.mailbox && !run.mailbox->close()) {
    printFailure(console, ConsoleMessage::CannotWriteMailbox,
                 {o.mailboxName}, run.mailbox->failureReason());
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
