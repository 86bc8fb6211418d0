#include "driver/conversion_run.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  RunTotals totals;
  std::unique_ptr<TextWriter> index;
  // The directory a wildcard pattern names; its matches are opened there.
  std::string inputDirectory;
};

// The names of the file being converted.
struct FileNames {
  std::string inputName;
  // Empty until derived from the input name.
  std::string outputName;
};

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

// The name checks that come before the input is opened; the first that
// fails.
std::optional<ConsoleMessage> failedNameCheck(Run& run,
                                              const FileNames& names,
                                              const std::string& inputPath) {
  const ConversionOptions& o = run.options;
  const std::string& input = names.inputName;
  const std::string& output = names.outputName;
  if (!input.empty() &&
      (input == output || run.host.sameFile(inputPath, output))) {
    return ConsoleMessage::InputOutputIdentical;
  }
  if (o.writeIndex &&
      (input == o.indexName || output == o.indexName ||
       run.host.sameFile(inputPath, o.indexName) ||
       run.host.sameFile(output, o.indexName))) {
    return ConsoleMessage::IndexFileAsInput;
  }
  if (input.empty()) return ConsoleMessage::InputNotFound;
  return std::nullopt;
}

void convertFile(Run& run, FileNames names) {
  const ConversionOptions& options = run.options;
  if (names.outputName.empty()) {
    names.outputName = deriveOutputName(options, names.inputName);
  }
  std::string inputPath = run.inputDirectory + names.inputName;
  if (std::optional<ConsoleMessage> failure =
          failedNameCheck(run, names, inputPath)) {
    printMessage(run.console, *failure);
    return;
  }
  std::unique_ptr<InputFile> input = run.host.openInput(inputPath);
  if (!input || input->size() <= 0) {
    printMessage(run.console, ConsoleMessage::InputEmptyOrMissing);
    return;
  }
  StoreReader reader(*input);
  std::optional<StoreHeader> header = readStoreHeader(reader, input->size());
  if (!header) {
    printMessage(run.console, ConsoleMessage::NotAStoreFile,
                 names.inputName);
    return;
  }
  if (!options.indexOnly) {
    printIdentification(run.console, *header, names);
    if (options.askEach && !askToProceed(run.host, run.console)) return;
  }

  ItemResult result =
      convertItem({run.host, run.console, run.index.get(), options,
                   names.inputName, names.outputName, reader, *header});
  if (!result.converted) return;
  auto type = static_cast<size_t>(header->itemType);
  run.totals.fileTotal[type] += 1;
  run.totals.messageTotal[type] += result.messageCount;
}

}  // namespace

void printRunTotals(TextWriter& console, const RunTotals& totals) {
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

RunTotals runConversion(Host& host, TextWriter& console,
                        const ConversionOptions& options) {
  Run run{host, console, options, {}, nullptr, {}};
  const ConversionOptions& o = options;

  // A wildcard run converts the matches one after the other; the output
  // name given, if any, serves the first of them only.
  bool wildcardRun = hasWildcard(o.inputName);
  std::vector<std::string> matches;
  if (wildcardRun) {
    run.inputDirectory = std::string(directoryPart(o.inputName));
    matches = host.findFiles(o.inputName);
    if (matches.empty()) {
      printMessage(console, ConsoleMessage::InputNotFound);
      printRunTotals(console, run.totals);
      return run.totals;
    }
  } else {
    matches.push_back(o.inputName);
  }

  if (o.writeIndex) {
    run.index = openIndexFile(host, o.indexName, o.encoding);
    if (!run.index) {
      printMessage(console,
                   o.indexName.empty() ? ConsoleMessage::NoIndexName
                                       : ConsoleMessage::CannotOpenIndex,
                   o.indexName);
      if (wildcardRun) printRunTotals(console, run.totals);
      return run.totals;
    }
  }

  for (size_t next = 0; next < matches.size(); ++next) {
    convertFile(run, {matches[next], next == 0 ? o.outputName : ""});
    console.flush();
    if (run.index) run.index->flush();
  }

  if (run.index && !run.index->close()) {
    printMessage(console, ConsoleMessage::CannotWriteIndex, o.indexName);
  }
  if (wildcardRun) printRunTotals(console, run.totals);
  return run.totals;
}

}  // namespace kestron
