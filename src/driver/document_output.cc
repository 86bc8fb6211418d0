#include "driver/document_output.h"

#include <utility>

#include "document/document_settings.h"
#include "document/single_item_documents.h"
#include "document/thread_document.h"
#include "driver/conversion_options.h"
#include "index/index_record.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

// True when `name` is an existing store file.
bool isStoreFile(Host& host, const std::string& name) {
  std::unique_ptr<InputFile> existing = host.openInput(name);
  if (!existing) return false;
  uint8_t signature[3] = {0, 0, 0};
  return existing->readAt(0, signature, 3) == 3 && signature[0] == 'V' &&
         signature[1] == 'I' && signature[2] == 'S';
}

DocumentSettings documentSettings(const ConversionOptions& options) {
  return {options.textWidth, options.tabWidth, options.showDates,
          options.showTree, options.treeOrder};
}

// The steps every item shares once it is decoded: the document is created
// first (a file whose output cannot be created gets no index line), then
// the index line is written, then `render` fills the document and it is
// closed. `render` gets the open document.
template <typename Render>
ItemResult writeOutputs(const ItemConversion& c, const IndexRecord& record,
                        int32_t messageCount, Render render) {
  std::unique_ptr<TextWriter> document;
  if (!c.options.indexOnly) {
    CreatedDocument created = createDocument(c.host, c.outputName);
    if (!created.writer) {
      printMessage(c.console, *created.failure, c.outputName);
      return {false, 0};
    }
    document = std::move(created.writer);
  }
  if (c.index) writeIndexRecord(*c.index, record);
  if (document) {
    render(*document);
    if (!document->close()) {
      printMessage(c.console, ConsoleMessage::CannotWriteOutput,
                   c.outputName);
    }
  }
  return {true, messageCount};
}

ItemResult convertThread(const ItemConversion& c) {
  // The scan comes first: a thread too large is refused before anything
  // is created or indexed.
  ThreadScan scan = buildThreadTable(c.reader, c.reader.size(),
                                     c.options.indexOnly);
  if (scan.tooManyMessages) {
    printMessage(c.console, ConsoleMessage::ThreadTooLarge, c.inputName);
    return {false, 0};
  }
  int32_t count = scan.table.messageCount;
  ThreadItem thread(c.reader, c.header, std::move(scan.table));
  return writeOutputs(
      c, threadIndexRecord(c.inputName, c.header, count), count,
      [&](TextWriter& document) {
        c.console.text("Total messages:");
        c.console.number(count);
        c.console.lineEnd();
        writeThreadDocument(thread, documentSettings(c.options), document);
      });
}

}  // namespace

CreatedDocument createDocument(Host& host, const std::string& name) {
  if (isStoreFile(host, name)) {
    return {nullptr, ConsoleMessage::OutputIsStoreFile};
  }
  std::unique_ptr<OutputFile> file = host.createFile(name);
  if (!file) return {nullptr, ConsoleMessage::CannotCreateOutput};
  return {std::make_unique<TextWriter>(ChannelKind::CreatedFile,
                                       std::move(file)),
          std::nullopt};
}

ItemResult convertItem(const ItemConversion& c) {
  DocumentSettings settings = documentSettings(c.options);
  switch (c.header.itemType) {
    case ItemType::EmailMessage: {
      EmailItem item = readEmail(c.reader);
      IndexRecord record = indexRecordOf(c.inputName, c.header, item);
      return writeOutputs(c, record, 1, [&](TextWriter& document) {
        writeEmailDocument(std::move(item), settings, document);
      });
    }
    case ItemType::ForumMessage: {
      ForumMessageItem item = readForumMessage(c.reader);
      IndexRecord record = indexRecordOf(c.inputName, c.header, item);
      return writeOutputs(c, record, 1, [&](TextWriter& document) {
        writeForumMessageDocument(std::move(item), settings, document);
      });
    }
    case ItemType::ForumThread:
      return convertThread(c);
    case ItemType::DisplayArticle: {
      DisplayArticleItem item = readDisplayArticle(c.reader, c.header);
      return writeOutputs(c, articleIndexRecord(c.inputName, c.header), 1,
                          [&](TextWriter& document) {
                            writeDisplayArticleDocument(std::move(item),
                                                        settings, document);
                          });
    }
    case ItemType::EnsStory: {
      EnsStoryItem item = readEnsStory(c.reader, c.header);
      IndexRecord record = indexRecordOf(c.inputName, c.header, item);
      return writeOutputs(c, record, 1, [&](TextWriter& document) {
        writeEnsStoryDocument(std::move(item), settings, document);
      });
    }
  }
  return {false, 0};
}

}  // namespace kestron
