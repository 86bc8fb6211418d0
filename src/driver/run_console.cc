#include "driver/run_console.h"

#include <cstdint>

#include "driver/conversion_options.h"
#include "driver/conversion_run.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/store_header.h"
#include "store/store_timestamp.h"

namespace kestron {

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

// The run's console is standard error while the documents go to standard
// output (which converts one file at a time: this is never needed then).
void showCompletedConsole(Run& run) {
  if (run.completedConsole.empty()) return;
  OutputFile& sink =
      run.options.toStandardOutput ? run.host.errorConsole() : run.host.console();
  sink.write(run.completedConsole);
  run.completedConsole.clear();
}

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

}  // namespace kestron
