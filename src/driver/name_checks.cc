#include "driver/name_checks.h"

#include <optional>
#include <string>
#include <string_view>

#include "driver/conversion_options.h"
#include "platform/host.h"

namespace kestron {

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

}  // namespace kestron
