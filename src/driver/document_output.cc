#include "driver/document_output.h"

#include <utility>

#include "document/document_settings.h"
#include "document/mail_message.h"
#include "document/mail_writer.h"
#include "document/mbox_document.h"
#include "document/single_item_documents.h"
#include "document/thread_document.h"
#include "driver/conversion_options.h"
#include "index/index_file.h"
#include "index/index_record.h"
#include "index/record_append.h"
#include "output/appended_record.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

DocumentSettings documentSettings(const ConversionOptions& options) {
  return {options.textWidth, options.tabWidth, options.showDates,
          options.showTree, options.treeOrder};
}

// The document of one file, once created, and where it goes.
struct Output {
  std::unique_ptr<TextWriter> writer;
  // Standard output lent to the document ("-"); null for a file.
  StreamDocument* stream = nullptr;
};

// The encoding of the document's channel: mail is UTF-8 already.
OutputEncoding documentEncoding(const ItemConversion& c) {
  return c.options.mailOutput ? OutputEncoding::CodePage437
                              : c.options.encoding;
}

// Standard output as the document's channel; false, after its message,
// when a write to it has failed before (the pipe is closed).
bool lendStandardOutput(const ItemConversion& c, Output& output) {
  Opened<StreamDocument> stream = c.host.standardOutputDocument();
  if (!stream) {
    printFailure(c.console, ConsoleMessage::CannotWriteStandardOutput,
                 {c.inputName}, stream.reason);
    return false;
  }
  output.stream = stream.file.get();
  output.writer = std::make_unique<TextWriter>(
      ChannelKind::CreatedFile, std::move(stream.file), documentEncoding(c));
  return true;
}

// Creates the output document unless the run is index-only; false, after
// its message, when it cannot be created.
bool createOutput(const ItemConversion& c, Output& output) {
  if (c.options.indexOnly) return true;
  if (c.mailbox != nullptr) {
    output.writer = std::make_unique<TextWriter>(
        ChannelKind::AppendedFile,
        std::make_unique<RecordAppend>(*c.mailbox,
                                       RecordStart::AfterEmptyLine));
    return true;
  }
  if (c.options.toStandardOutput) return lendStandardOutput(c, output);
  NameLook fresh;
  if (c.outputLook == nullptr) fresh = c.host.lookAt(c.outputName);
  CreatedDocument created =
      createDocument(c.host, c.outputLook ? *c.outputLook : fresh,
                     c.outputNameGiven, documentEncoding(c));
  if (!created.writer) {
    printFailure(c.console, *created.failure, {c.outputName}, created.reason);
    return false;
  }
  output.writer = std::move(created.writer);
  return true;
}

// False, after its message, when the input could not be read whole or
// changed meanwhile: what was made of it is then not to be trusted.
bool inputReadWhole(const ItemConversion& c) {
  InputFile& input = c.reader.file();
  if (c.reader.readFailed()) {
    printFailure(c.console, ConsoleMessage::CannotReadInput, {c.inputName},
                 input.failureReason());
    return false;
  }
  int64_t size = input.currentSize();
  if (size == InputFile::kReadError) {
    printFailure(c.console, ConsoleMessage::CannotReadInput, {c.inputName},
                 input.failureReason());
    return false;
  }
  if (size != c.reader.size()) {
    printMessage(c.console, ConsoleMessage::InputChanged, c.inputName);
    return false;
  }
  return true;
}

// Holds interrupts back while it lives.
class InterruptsHeld {
 public:
  explicit InterruptsHeld(Host& host) : host_(host) { host_.holdInterrupts(); }
  ~InterruptsHeld() { host_.releaseInterrupts(); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  Host& host_;
};

// Gives the document up after its input failed. What went to standard
// output already cannot be taken back, and the console says so.
void giveUp(const ItemConversion& c, Output& output) {
  if (!output.writer) return;
  output.writer->discard();
  if (output.stream && output.stream->bytesWritten() > 0) {
    printMessage(c.console, ConsoleMessage::StandardOutputCutShort,
                 c.inputName);
  }
}

// Why the document could not be written whole or put in place.
void printWriteFailure(const ItemConversion& c, const Output& output) {
  if (output.stream) {
    printFailure(c.console, ConsoleMessage::CannotWriteStandardOutput,
                 {c.inputName}, output.writer->failureReason());
  } else {
    printFailure(c.console, ConsoleMessage::CannotWriteOutput, {c.outputName},
                 output.writer->failureReason());
  }
}

// The end of a file's conversion, and the one place where what it made
// becomes visible: the document is completed under its temporary name
// (or handed whole to standard output), then, with interrupts held back,
// the index line is appended under the index's lock and the document put
// in place, and the line is kept only when the document stands there (or,
// under /X, when the item was read whole). A line the index cannot take
// leaves the older document; a document that cannot take its name has its
// line cut off again. Either failure names the file, which is then not
// counted.
ItemResult complete(const ItemConversion& c, Output output,
                    const std::string& line, int32_t count) {
  if (!inputReadWhole(c)) {
    giveUp(c, output);
    return {false, 0};
  }
  TextWriter* document = output.writer.get();
  if (document && !document->finish()) {
    document->discard();
    printWriteFailure(c, output);
    return {false, 0};
  }
  InterruptsHeld held(c.host);
  std::unique_ptr<AppendedRecord> record;
  if (c.index) {
    record = c.index->appendLine(line);
    if (!record->appended()) {
      if (document) document->discard();
      printFailure(c.console, ConsoleMessage::IndexLineNotWritten,
                   {c.inputName, c.options.indexName}, record->failureReason());
      if (record->leftBehind()) {
        printFailure(c.console, ConsoleMessage::IndexLineLeft,
                     {c.options.indexName, c.inputName}, record->failureReason());
      }
      return {false, 0};
    }
  }
  if (document && !document->close()) {
    printWriteFailure(c, output);
    if (record && !record->takeBack()) {
      printFailure(c.console, ConsoleMessage::IndexLineLeft,
                   {c.options.indexName, c.inputName}, record->failureReason());
    }
    return {false, 0};
  }
  if (record) record->keep();
  return {true, count};
}

// A single item's message stands alone in its file, or is one of the
// messages of the mailbox or of standard output, which then reads as an
// mbox.
MailFraming singleItemFraming(const ItemConversion& c) {
  return c.mailbox || c.options.toStandardOutput ? MailFraming::Mailbox
                                                 : MailFraming::MessageFile;
}

// A single item: its document is created first (a file whose output
// cannot be created is not read further), then the item is read and its
// document rendered, as text or as mail. An item is read whole before
// rendering, so one that could not be read sends nothing to standard
// output.
template <typename Read, typename Render, typename RenderMail>
ItemResult convertSingle(const ItemConversion& c, Read read, Render render,
                         RenderMail renderMail) {
  Output output;
  if (!createOutput(c, output)) return {false, 0};
  auto item = read(c.reader);
  if (output.stream && !inputReadWhole(c)) {
    giveUp(c, output);
    return {false, 0};
  }
  // The record points into the item, which rendering takes over.
  std::string line =
      c.index ? indexLine(indexRecordOf(c.inputName, c.header, item),
                          c.options.encoding) : "";
  if (output.writer && c.options.mailOutput) {
    MailWriter mail(*output.writer, singleItemFraming(c));
    renderMail(std::move(item), c.header, documentSettings(c.options), mail);
  } else if (output.writer) {
    render(std::move(item), documentSettings(c.options), *output.writer);
  }
  return complete(c, std::move(output), line, 1);
}

// A thread is scanned first: one too large, or one whose records could
// not be read, is refused before anything is created.
ItemResult convertThread(const ItemConversion& c) {
  ThreadScan scan = buildThreadTable(c.reader, c.reader.size(),
                                     c.options.indexOnly);
  // A thread the scan could not read whole gets not even its count shown.
  if (c.reader.readFailed() && !inputReadWhole(c)) return {false, 0};
  if (scan.tooManyMessages) {
    printMessage(c.console, ConsoleMessage::ThreadTooLarge, c.inputName);
    return {false, 0};
  }
  int32_t count = scan.table.messageCount;
  Output output;
  if (!createOutput(c, output)) return {false, 0};
  std::string line =
      c.index ? indexLine(threadIndexRecord(c.inputName, c.header, count),
                          c.options.encoding) : "";
  if (output.writer) {
    if (!c.options.quiet) {
      c.console.text("Total messages:");
      c.console.number(count);
      c.console.lineEnd();
    }
    ThreadItem thread(c.reader, c.header, std::move(scan.table));
    if (c.options.mailOutput) {
      MailWriter mail(*output.writer, MailFraming::Mailbox);
      writeThreadMailbox(thread, documentSettings(c.options), mail);
    } else {
      writeThreadDocument(thread, documentSettings(c.options), *output.writer);
    }
  }
  return complete(c, std::move(output), line, count);
}

}  // namespace

bool isStoreFile(Host& host, NameLook& look) {
  uint8_t signature[3] = {0, 0, 0};
  return host.readStart(look, signature, 3) == 3 && signature[0] == 'V' &&
         signature[1] == 'I' && signature[2] == 'S';
}

bool isStoreFile(Host& host, const std::string& name) {
  NameLook look = host.lookAt(name);
  return isStoreFile(host, look);
}

CreatedDocument createDocument(Host& host, NameLook& name, bool nameWasGiven,
                               OutputEncoding encoding) {
  if (isStoreFile(host, name)) {
    return {nullptr,
            nameWasGiven ? ConsoleMessage::GivenOutputIsStoreFile
                         : ConsoleMessage::OutputIsStoreFile,
            {}};
  }
  Opened<OutputFile> file = host.createLooked(name);
  if (!file) return {nullptr, ConsoleMessage::CannotCreateOutput, file.reason};
  return {std::make_unique<TextWriter>(ChannelKind::CreatedFile,
                                       std::move(file.file), encoding),
          std::nullopt, {}};
}

ItemResult convertItem(const ItemConversion& c) {
  switch (c.header.itemType) {
    case ItemType::EmailMessage:
      return convertSingle(c, readEmail, writeEmailDocument, writeEmailMail);
    case ItemType::ForumMessage:
      return convertSingle(c, readForumMessage, writeForumMessageDocument,
                           writeForumMessageMail);
    case ItemType::ForumThread:
      return convertThread(c);
    case ItemType::DisplayArticle:
      return convertSingle(
          c, [&c](StoreReader& reader) {
            return readDisplayArticle(reader, c.header);
          },
          writeDisplayArticleDocument, writeDisplayArticleMail);
    case ItemType::EnsStory:
      return convertSingle(
          c, [&c](StoreReader& reader) { return readEnsStory(reader, c.header); },
          writeEnsStoryDocument, writeEnsStoryMail);
  }
  return {false, 0};
}

}  // namespace kestron
