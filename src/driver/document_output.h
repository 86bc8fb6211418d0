// The conversion of one accepted store file: its item is decoded, its
// output document created (unless the run is index-only) and rendered,
// and only when the input was read whole and the document is complete do
// the document and the file's index line take their places, in one step
// that either puts both there or neither. Under /M the document is mail:
// one message (.EML), a thread's mbox (.MBX), or the item's messages
// appended to the mailbox of /Mname as one record. Every console line of
// that step is printed here; the decoders and renderers below print
// nothing.
#ifndef KESTRON_DRIVER_DOCUMENT_OUTPUT_H_
#define KESTRON_DRIVER_DOCUMENT_OUTPUT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console_messages.h"
#include "driver/damage_report.h"
#include "output/code_page_437.h"
#include "store/thread_table.h"

namespace kestron {

class AppendedFile;
class Host;
class IndexFile;
class OutputFile;
class RecordAppend;
class StreamDocument;
struct NameLook;
class StoreReader;
class TextWriter;
struct ConversionOptions;
struct StoreHeader;

// True when `name` is an existing store file (it begins with "VIS").
bool isStoreFile(Host& host, const std::string& name);
bool isStoreFile(Host& host, NameLook& look);

// A created output document, or why there is none.
struct CreatedDocument {
  std::unique_ptr<TextWriter> writer;
  std::optional<ConsoleMessage> failure;
  std::string reason;  // the system's words, when it gave any
};

// Creates the output document `name` as a file channel writing `encoding`.
// An existing store file is never replaced (on Linux the shell expands an
// unquoted "*.DAT", and the last of the names would otherwise be
// overwritten as the output); `nameWasGiven` says the name came from the
// command line, where the refusal also tells how to quote a pattern.
CreatedDocument createDocument(Host& host, NameLook& name, bool nameWasGiven = false,
                               OutputEncoding encoding = OutputEncoding::CodePage437);

// What the conversion of one file uses: the reader stands right behind
// the common header.
struct ItemConversion {
  Host& host;
  TextWriter& console;
  IndexFile* index;  // the open index file, or null
  const ConversionOptions& options;
  std::string_view inputName;
  const std::string& outputName;
  StoreReader& reader;
  const StoreHeader& header;
  // The output name is the command line's second name.
  bool outputNameGiven = false;
  // The look the name checks took at the output name; null to look anew.
  NameLook* outputLook = nullptr;
  // Under /Mname the open mailbox the item's messages go to, as one
  // record, in place of a document of its own.
  AppendedFile* mailbox = nullptr;
};

struct ItemResult {
  // False when the file was given up with an error line (its output could
  // not be created or written, its input not read whole, or the thread is
  // too large): it is then not counted and has no index line.
  bool converted = true;
  // Messages of the item, added to the run's message total.
  int32_t messageCount = 0;
  // An error line was written that is not the file's own (the mailbox
  // holds a cut record of an earlier run): the run fails, the file not.
  bool runError = false;
};

// A file's conversion in its steps, for a run that converts several files
// at once: the steps marked "any thread" read the file and write the
// document and the console lines (into the conversion's console) and touch
// nothing else; the others use the host and the index, on the run's
// thread. Called in this order, each once; a step after the file was
// given up does nothing.
struct ItemSteps {
  // An error line was written: the file gets no document and no line.
  bool givenUp = false;
  // A thread's scan, which comes before its document.
  std::optional<ThreadScan> scan;
  std::unique_ptr<TextWriter> document;
  // Standard output lent to the document ("-"); null for a file.
  StreamDocument* stream = nullptr;
  // The document is a record of the mailbox (/Mname), written by this.
  RecordAppend* record = nullptr;
  std::string indexLine;
  int32_t messageCount = 0;
  // checkItemInput found the input read whole: the completion need not
  // look again.
  bool inputChecked = false;
  // The damage the item showed, told once it is rendered.
  DamageReport damage;
};
// Any thread: what has to be read before the document is created.
void planItem(const ItemConversion& conversion, ItemSteps& steps);
// The run's thread, or a worker where Host::createsAnywhere allows it: the
// document, unless the run is index-only.
void createItemDocument(const ItemConversion& conversion, ItemSteps& steps);
// Any thread: the rest of the item read, the document written (but not
// yet in place) and the index line made.
void renderItem(const ItemConversion& conversion, ItemSteps& steps);
// Any thread, after renderItem, when nothing reads the input any more:
// whether it was read whole and is unchanged, which the completion would
// otherwise ask; a file that was not is given up here, after its message.
void checkItemInput(const ItemConversion& conversion, ItemSteps& steps);
// The run's thread, in the order of the files: the document takes its
// name and the index its line, or neither.
ItemResult completeItem(const ItemConversion& conversion, ItemSteps& steps);

// All four steps at once.
ItemResult convertItem(const ItemConversion& conversion);

}  // namespace kestron

#endif  // KESTRON_DRIVER_DOCUMENT_OUTPUT_H_
