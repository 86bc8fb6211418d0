// What a conversion run keeps, from its start to its end (`Run`), and what
// it keeps of one file from its name checks to its completion (`FileWork`):
// the names of the file, the looks taken at them, the open input and its
// reader, the steps of its item and where its console lines go. Plain
// structs shared by the steps of the run; the steps themselves stand in
// the files named after them.
#ifndef KESTRON_DRIVER_RUN_STATE_H_
#define KESTRON_DRIVER_RUN_STATE_H_

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console_messages.h"
#include "driver/conversion_run.h"
#include "driver/document_output.h"
#include "index/index_file.h"
#include "output/string_sink.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/store_header.h"
#include "store/store_reader.h"

namespace kestron {

struct ConversionOptions;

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

}  // namespace kestron

#endif  // KESTRON_DRIVER_RUN_STATE_H_
