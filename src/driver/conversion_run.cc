#include "driver/conversion_run.h"

#include <optional>
#include <string>
#include <vector>

#include "driver/output_names.h"
#include "driver/proceed_question.h"
#include "index/index_file.h"
#include "platform/wildcard_match.h"
#include "store/single_item_documents.h"
#include "thread/thread_document.h"

namespace kestron {
namespace {

// What the run keeps from its start to its end.
struct Run {
  Host& host;
  TextWriter& console;
  ConversionOptions options;
  RunTotals totals;
  std::optional<IndexFile> index;
  // The directory a wildcard pattern names; its matches are opened there.
  std::string inputDirectory;
};

void errorLine(TextWriter& console, std::string_view message,
               std::string_view name = {}) {
  console.text(message);
  if (!name.empty()) console.text(name);
  console.lineEnd();
}

DocumentResult writeDocument(DocumentContext& context) {
  switch (context.header.itemType) {
    case ItemType::EmailMessage:
      return writeEmailDocument(context);
    case ItemType::ForumMessage:
      return writeForumMessageDocument(context);
    case ItemType::ForumThread:
      return writeThreadDocument(context);
    case ItemType::DisplayArticle:
      return writeDisplayArticleDocument(context);
    case ItemType::EnsStory:
      return writeEnsStoryDocument(context);
  }
  return {false, 0};
}

// The name checks that come before the input is opened; returns the
// message of the first that fails, or an empty view.
std::string_view failedNameCheck(Run& run, const std::string& inputPath) {
  const ConversionOptions& o = run.options;
  if (!o.inputName.empty() &&
      (o.inputName == o.outputName || run.host.sameFile(inputPath, o.outputName))) {
    return "**ERROR** Input and output filenames identical; cannot continue";
  }
  if (o.writeIndex &&
      (o.inputName == o.indexName || o.outputName == o.indexName ||
       run.host.sameFile(inputPath, o.indexName) ||
       run.host.sameFile(o.outputName, o.indexName))) {
    return "**ERROR** Attempt to process Index File";
  }
  if (o.inputName.empty()) return "**ERROR** Input file not found";
  return {};
}

void convertFile(Run& run) {
  ConversionOptions& options = run.options;
  if (options.outputName.empty()) {
    options.outputName = deriveOutputName(options, options.inputName);
  }
  std::string inputPath = run.inputDirectory + options.inputName;
  if (std::string_view message = failedNameCheck(run, inputPath);
      !message.empty()) {
    errorLine(run.console, message);
    return;
  }
  std::unique_ptr<InputFile> input = run.host.openInput(inputPath);
  if (!input || input->size() <= 0) {
    errorLine(run.console, "**ERROR** Input file is empty or does not exist");
    return;
  }
  StoreReader reader(*input);
  std::optional<StoreHeader> header = readStoreHeader(reader, input->size());
  if (!header) {
    errorLine(run.console, "**ERROR** Not a valid file type -- cannot process ",
              options.inputName);
    return;
  }
  if (!options.indexOnly) {
    printIdentification(run.console, *header, options.inputName,
                        options.outputName);
    if (options.askEach && !askToProceed(run.host, run.console)) return;
  }

  OpenDocument document;
  DocumentContext context{run.host,      reader,  input->size(),
                          *header,       options, run.console,
                          run.index ? run.index->writer.get() : nullptr,
                          document};
  DocumentResult result = writeDocument(context);
  if (document.writer && !document.writer->close()) {
    errorLine(run.console, "**ERROR** Cannot write output file ",
              options.outputName);
  }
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
                        ConversionOptions options) {
  Run run{host, console, std::move(options), {}, std::nullopt, {}};
  ConversionOptions& o = run.options;

  std::vector<std::string> matches;
  size_t nextMatch = 0;
  if (hasWildcard(o.inputName)) {
    o.wildcardRun = true;
    run.inputDirectory = std::string(directoryPart(o.inputName));
    matches = host.findFiles(o.inputName);
    if (matches.empty()) {
      errorLine(console, "**ERROR** Input file not found");
      printRunTotals(console, run.totals);
      return run.totals;
    }
    o.inputName = matches[nextMatch++];
  }
  splitOutputPattern(o);

  if (o.writeIndex) {
    run.index = openIndexFile(host, o.indexName);
    if (!run.index) {
      errorLine(console,
                o.indexName.empty()
                    ? "**ERROR** No index file name given after /L"
                    : "**ERROR** Cannot open index file ",
                o.indexName);
      if (o.wildcardRun) printRunTotals(console, run.totals);
      return run.totals;
    }
  }

  for (;;) {
    convertFile(run);
    console.flush();
    if (run.index) run.index->writer->flush();
    if (!o.wildcardRun || nextMatch >= matches.size()) break;
    o.outputName.clear();
    o.inputName = matches[nextMatch++];
  }

  if (run.index && !run.index->writer->close()) {
    errorLine(console, "**ERROR** Cannot write index file ", o.indexName);
  }
  if (o.wildcardRun) printRunTotals(console, run.totals);
  return run.totals;
}

}  // namespace kestron
