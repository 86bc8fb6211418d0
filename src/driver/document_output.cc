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

// Creates the output document unless the run is index-only; false, after
// its message, when it cannot be created.
bool createOutput(const ItemConversion& c,
                  std::unique_ptr<TextWriter>& document) {
  if (c.options.indexOnly) return true;
  if (c.mailbox != nullptr) {
    document = std::make_unique<TextWriter>(
        ChannelKind::AppendedFile,
        std::make_unique<RecordAppend>(*c.mailbox,
                                       RecordStart::AfterEmptyLine));
    return true;
  }
  NameLook fresh;
  if (c.outputLook == nullptr) fresh = c.host.lookAt(c.outputName);
  CreatedDocument created =
      createDocument(c.host, c.outputLook ? *c.outputLook : fresh,
                     c.outputNameGiven,
                     // Mail is UTF-8 already.
                     c.options.mailOutput ? OutputEncoding::CodePage437
                                          : c.options.encoding);
  if (!created.writer) {
    printFailure(c.console, *created.failure, {c.outputName}, created.reason);
    return false;
  }
  document = std::move(created.writer);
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
  if (input.currentSize() != c.reader.size()) {
    printMessage(c.console, ConsoleMessage::InputChanged, c.inputName);
    return false;
  }
  return true;
}

// The end of a file's conversion: the document takes its name only when
// the input was read whole and every byte of it was written, and the
// index line follows only a document in place (or, under /X, an item
// read whole). A line the index cannot take is reported at the end of the
// run.
ItemResult complete(const ItemConversion& c,
                    std::unique_ptr<TextWriter> document,
                    const std::string& line, int32_t count) {
  if (!inputReadWhole(c)) {
    if (document) document->discard();
    return {false, 0};
  }
  if (document && !document->close()) {
    printFailure(c.console, ConsoleMessage::CannotWriteOutput, {c.outputName},
                 document->failureReason());
    return {false, 0};
  }
  if (c.index) c.index->appendLine(line);
  return {true, count};
}

// A single item's message stands alone in its file, or is one of the
// mailbox's messages.
MailFraming singleItemFraming(const ItemConversion& c) {
  return c.mailbox ? MailFraming::Mailbox : MailFraming::MessageFile;
}

// A single item: its document is created first (a file whose output
// cannot be created is not read further), then the item is read and its
// document rendered, as text or as mail.
template <typename Read, typename Render, typename RenderMail>
ItemResult convertSingle(const ItemConversion& c, Read read, Render render,
                         RenderMail renderMail) {
  std::unique_ptr<TextWriter> document;
  if (!createOutput(c, document)) return {false, 0};
  auto item = read(c.reader);
  // The record points into the item, which rendering takes over.
  std::string line =
      c.index ? indexLine(indexRecordOf(c.inputName, c.header, item),
                          c.options.encoding) : "";
  if (document && c.options.mailOutput) {
    MailWriter mail(*document, singleItemFraming(c));
    renderMail(std::move(item), c.header, documentSettings(c.options), mail);
  } else if (document) {
    render(std::move(item), documentSettings(c.options), *document);
  }
  return complete(c, std::move(document), line, 1);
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
  std::unique_ptr<TextWriter> document;
  if (!createOutput(c, document)) return {false, 0};
  std::string line =
      c.index ? indexLine(threadIndexRecord(c.inputName, c.header, count),
                          c.options.encoding) : "";
  if (document) {
    c.console.text("Total messages:");
    c.console.number(count);
    c.console.lineEnd();
    ThreadItem thread(c.reader, c.header, std::move(scan.table));
    if (c.options.mailOutput) {
      MailWriter mail(*document, MailFraming::Mailbox);
      writeThreadMailbox(thread, documentSettings(c.options), mail);
    } else {
      writeThreadDocument(thread, documentSettings(c.options), *document);
    }
  }
  return complete(c, std::move(document), line, count);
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
