#include "driver/document_output.h"

#include <utility>

#include "document/single_item_documents.h"
#include "document/thread_document.h"
#include "driver/conversion_options.h"
#include "index/index_file.h"
#include "index/index_record.h"
#include "index/record_append.h"
#include "mail/mail_writer.h"
#include "mail/single_item_mail.h"
#include "mail/thread_mailbox.h"
#include "output/appended_record.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "store/thread_table.h"
#include "text/document_settings.h"

namespace kestron {
namespace {

DocumentSettings documentSettings(const ConversionOptions& options) {
  return {options.textWidth, options.tabWidth,  options.showDates,
          options.showTree,  options.treeOrder, options.recover};
}

// The encoding of the document's channel: mail is UTF-8 already.
OutputEncoding documentEncoding(const ItemConversion& c) {
  return c.options.mailOutput ? OutputEncoding::CodePage437 : c.options.encoding;
}

// Standard output as the document's channel; false, after its message,
// when a write to it has failed before (the pipe is closed).
bool lendStandardOutput(const ItemConversion& c, ItemSteps& steps) {
  Opened<StreamDocument> stream = c.host.standardOutputDocument();
  if (!stream) {
    printFailure(c.console, ConsoleMessage::CannotWriteStandardOutput, {c.inputName},
                 stream.reason);
    return false;
  }
  steps.stream = stream.file.get();
  steps.document = std::make_unique<TextWriter>(
      ChannelKind::CreatedFile, std::move(stream.file), documentEncoding(c));
  return true;
}

// Creates the output document unless the run is index-only; false, after
// its message, when it cannot be created.
bool createOutput(const ItemConversion& c, ItemSteps& steps) {
  if (c.options.indexOnly) return true;
  if (c.mailbox != nullptr) {
    // The record waits in a scratch file beside the mailbox.
    Opened<ScratchFile> scratch = c.host.scratchFile(c.options.mailboxName);
    if (!scratch) {
      printFailure(c.console, ConsoleMessage::MailboxRecordNotWritten,
                   {c.inputName, c.options.mailboxName}, scratch.reason);
      return false;
    }
    auto record = std::make_unique<RecordAppend>(*c.mailbox, std::move(scratch.file),
                                                 RecordStart::AfterEmptyLine);
    steps.record = record.get();
    steps.document =
        std::make_unique<TextWriter>(ChannelKind::AppendedFile, std::move(record));
    return true;
  }
  if (c.options.toStandardOutput) return lendStandardOutput(c, steps);
  NameLook fresh;
  if (c.outputLook == nullptr) fresh = c.host.lookAt(c.outputName);
  CreatedDocument created = createDocument(c.host, c.outputLook ? *c.outputLook : fresh,
                                           c.outputNameGiven, documentEncoding(c));
  if (!created.writer) {
    printFailure(c.console, *created.failure, {c.outputName}, created.reason);
    return false;
  }
  steps.document = std::move(created.writer);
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
void giveUp(const ItemConversion& c, ItemSteps& steps) {
  if (!steps.document) return;
  steps.document->discard();
  // The stream belongs to the document.
  bool sentSome = steps.stream && steps.stream->bytesWritten() > 0;
  steps.document.reset();
  steps.stream = nullptr;
  if (sentSome) {
    printMessage(c.console, ConsoleMessage::StandardOutputCutShort, c.inputName);
  }
}

// A single item's message stands alone in its file, or is one of the
// messages of the mailbox or of standard output, which then reads as an
// mbox.
MailFraming singleItemFraming(const ItemConversion& c) {
  return c.mailbox || c.options.toStandardOutput ? MailFraming::Mailbox
                                                 : MailFraming::MessageFile;
}

// A single item: read, its index line made from what was read, and its
// document rendered, as text or as mail. An item is read whole before
// rendering, so one that could not be read sends nothing to standard
// output.
template <typename Read, typename Render, typename RenderMail>
void renderSingle(const ItemConversion& c, ItemSteps& steps, Read read, Render render,
                  RenderMail renderMail) {
  auto item = read(c.reader);
  // An index-only run reads a single item up to its index line, and sees
  // no damage behind it.
  if (!c.options.indexOnly)
    steps.damage = itemDamageReport(item.damage, c.options.recover);
  if (steps.stream && !inputReadWhole(c)) {
    giveUp(c, steps);
    steps.givenUp = true;
    return;
  }
  // The record points into the item, which rendering takes over.
  if (c.index) {
    steps.indexLine =
        indexLine(indexRecordOf(c.inputName, c.header, item), c.options.encoding);
  }
  if (steps.document && c.options.mailOutput) {
    MailWriter mail(*steps.document, singleItemFraming(c));
    renderMail(std::move(item), c.header, documentSettings(c.options), mail);
  } else if (steps.document) {
    render(std::move(item), documentSettings(c.options), *steps.document);
  }
  steps.messageCount = 1;
}

// A thread, scanned before: its count on the console, then its document.
void renderThread(const ItemConversion& c, ItemSteps& steps) {
  int32_t count = steps.scan->table.messageCount;
  if (c.index) {
    steps.indexLine =
        indexLine(threadIndexRecord(c.inputName, c.header, count), c.options.encoding);
  }
  if (steps.document) {
    if (!c.options.quiet) {
      c.console.text("Total messages:");
      c.console.number(count);
      c.console.lineEnd();
    }
    ThreadItem thread(c.reader, c.header, std::move(steps.scan->table));
    if (c.options.mailOutput) {
      MailWriter mail(*steps.document, MailFraming::Mailbox);
      writeThreadMailbox(thread, documentSettings(c.options), mail);
    } else {
      writeThreadDocument(thread, documentSettings(c.options), *steps.document);
    }
  }
  steps.messageCount = count;
}

}  // namespace

// A thread is scanned first: one too large, or one whose records could
// not be read, is refused before anything is created. A single item's
// document is created first (a file whose output cannot be created is not
// read further).
void planItem(const ItemConversion& c, ItemSteps& steps) {
  switch (c.header.itemType) {
    case ItemType::EmailMessage:
    case ItemType::ForumMessage:
    case ItemType::DisplayArticle:
    case ItemType::EnsStory:
      return;
    case ItemType::ForumThread:
      break;
    default:
      steps.givenUp = true;
      return;
  }
  steps.scan = buildThreadTable(c.reader, c.reader.size(), c.options.indexOnly,
                                c.options.recover ? ScanMode::Recover : ScanMode::Plain);
  steps.damage = threadDamageReport(steps.scan->table.damage, c.options.recover);
  // A thread the scan could not read whole gets not even its count shown.
  if (c.reader.readFailed() && !inputReadWhole(c)) {
    steps.givenUp = true;
  } else if (steps.scan->tooManyMessages) {
    printMessage(c.console, ConsoleMessage::ThreadTooLarge, c.inputName);
    steps.givenUp = true;
  }
}

void createItemDocument(const ItemConversion& c, ItemSteps& steps) {
  if (!steps.givenUp && !createOutput(c, steps)) steps.givenUp = true;
}

void renderItem(const ItemConversion& c, ItemSteps& steps) {
  if (steps.givenUp) return;
  switch (c.header.itemType) {
    case ItemType::EmailMessage:
      renderSingle(c, steps, readEmail, writeEmailDocument, writeEmailMail);
      break;
    case ItemType::ForumMessage:
      renderSingle(c, steps, readForumMessage, writeForumMessageDocument,
                   writeForumMessageMail);
      break;
    case ItemType::ForumThread:
      renderThread(c, steps);
      break;
    case ItemType::DisplayArticle:
      renderSingle(
          c, steps,
          [&c](StoreReader& reader) { return readDisplayArticle(reader, c.header); },
          writeDisplayArticleDocument, writeDisplayArticleMail);
      break;
    case ItemType::EnsStory:
      renderSingle(
          c, steps, [&c](StoreReader& reader) { return readEnsStory(reader, c.header); },
          writeEnsStoryDocument, writeEnsStoryMail);
      break;
    default:
      return;
  }
  // A file that could not be read whole is given up by its own error line.
  if (c.reader.readFailed()) steps.damage = {};
  printDamage(c.console, c.inputName, steps.damage);
  // The document is completed under its temporary name here, not in the
  // step that puts it in place (which finds it done); standard output
  // takes its bytes only then, as it cannot take them back.
  if (steps.document && !steps.stream && !steps.record) {
    steps.document->finish();
  }
}

void checkItemInput(const ItemConversion& c, ItemSteps& steps) {
  if (steps.givenUp) return;
  if (!inputReadWhole(c)) {
    giveUp(c, steps);
    steps.givenUp = true;
    return;
  }
  steps.inputChecked = true;
}

// Why the document could not be written whole or put in place: a record
// of the mailbox names its store file, which no other line may have named
// (under /Q).
void printWriteFailure(const ItemConversion& c, const ItemSteps& steps) {
  if (steps.stream) {
    printFailure(c.console, ConsoleMessage::CannotWriteStandardOutput, {c.inputName},
                 steps.document->failureReason());
  } else if (steps.record) {
    printFailure(c.console, ConsoleMessage::MailboxRecordNotWritten,
                 {c.inputName, c.options.mailboxName}, steps.record->failureReason());
  } else {
    printFailure(c.console, ConsoleMessage::CannotWriteOutput, {c.outputName},
                 steps.document->failureReason());
  }
}

// A mailbox record that could be neither kept nor taken back whole.
void printStrayRecord(const ItemConversion& c, const RecordAppend& record) {
  if (record.othersBehind()) {
    printFailure(c.console, ConsoleMessage::MailboxRecordLeft,
                 {c.options.mailboxName, c.inputName},
                 messagePattern(ConsoleMessage::WrittenBehindRecord));
  } else {
    printFailure(c.console, ConsoleMessage::MailboxRecordLeft,
                 {c.options.mailboxName, c.inputName}, record.failureReason());
  }
}

// What the append found of an earlier run's that did not end; true when
// that is an error of the run's.
bool printEarlierAppend(const ItemConversion& c, const EarlierAppend& earlier) {
  if (earlier.found == EarlierAppend::Found::CutOff && !c.options.quiet) {
    printMessage(c.console, ConsoleMessage::MailboxCutRecordRemoved,
                 c.options.mailboxName);
  } else if (earlier.found == EarlierAppend::Found::Kept) {
    printMessage(c.console, ConsoleMessage::MailboxCutRecordKept, c.options.mailboxName);
    return true;
  }
  return false;
}

// The mailbox record's lock, taken before interrupts are held: another
// program may keep it a while, and the run can still be interrupted
// meanwhile. False, after its message, when it could not be had.
bool lockMailbox(const ItemConversion& c, ItemSteps& steps) {
  if (steps.record->lock()) return true;
  if (steps.record->lockBusy()) {
    printFailure(c.console, ConsoleMessage::MailboxLocked,
                 {c.inputName, c.options.mailboxName});
  } else {
    printWriteFailure(c, steps);
  }
  steps.document->discard();
  return false;
}

// The end of a file's conversion, and the one place where what it made
// becomes visible: the document is completed under its temporary name
// (or handed whole to standard output, or a mailbox record completed in
// its scratch file and the mailbox locked), then, with interrupts held
// back, the mailbox record appended, the index line appended under the
// index's lock and the document put in place (the record kept), and the
// line is kept only when the document stands there (or, under /X, when
// the item was read whole). A line the index cannot take leaves the older
// document (takes the record back); a document that cannot take its name
// has its line cut off again. Either failure names the file, which is then
// not counted.
ItemResult completeItem(const ItemConversion& c, ItemSteps& steps) {
  if (steps.givenUp) {
    if (steps.document) steps.document->discard();
    return {false, 0};
  }
  if (!steps.inputChecked && !inputReadWhole(c)) {
    giveUp(c, steps);
    return {false, 0};
  }
  // The closed document stays with the steps: whoever drops them ends
  // what it leaves behind (a replaced file's last reference).
  TextWriter* document = steps.document.get();
  if (document && !document->finish()) {
    document->discard();
    printWriteFailure(c, steps);
    return {false, 0};
  }
  if (steps.record && !lockMailbox(c, steps)) return {false, 0};
  InterruptsHeld held(c.host);
  bool runError = false;
  if (steps.record) {
    bool appended = steps.record->append();
    runError = printEarlierAppend(c, steps.record->earlier());
    if (!appended) {
      printWriteFailure(c, steps);
      if (steps.record->leftBehind()) printStrayRecord(c, *steps.record);
      document->discard();
      return {false, 0, runError};
    }
  }
  std::unique_ptr<AppendedRecord> line;
  if (c.index) {
    line = c.index->appendLine(steps.indexLine);
    if (!line->appended()) {
      if (document) document->discard();
      printFailure(c.console, ConsoleMessage::IndexLineNotWritten,
                   {c.inputName, c.options.indexName}, line->failureReason());
      if (line->leftBehind()) {
        printFailure(c.console, ConsoleMessage::IndexLineLeft,
                     {c.options.indexName, c.inputName}, line->failureReason());
      }
      if (steps.record && steps.record->leftBehind()) {
        printStrayRecord(c, *steps.record);
      }
      return {false, 0, runError};
    }
  }
  if (document && !document->close()) {
    printWriteFailure(c, steps);
    if (line && !line->takeBack()) {
      printFailure(c.console, ConsoleMessage::IndexLineLeft,
                   {c.options.indexName, c.inputName}, line->failureReason());
    }
    return {false, 0, runError};
  }
  if (line) line->keep();
  return {true, steps.messageCount, runError};
}

ItemResult convertItem(const ItemConversion& c) {
  ItemSteps steps;
  planItem(c, steps);
  createItemDocument(c, steps);
  renderItem(c, steps);
  return completeItem(c, steps);
}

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
  if (!file) {
    return {nullptr, ConsoleMessage::CannotCreateOutput, file.reason};
  }
  return {std::make_unique<TextWriter>(ChannelKind::CreatedFile, std::move(file.file),
                                       encoding),
          std::nullopt,
          {}};
}

}  // namespace kestron
