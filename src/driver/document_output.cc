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

// Creates the output document unless the run is index-only; false, after
// its message, when it cannot be created.
bool createOutput(const ItemConversion& c,
                  std::unique_ptr<TextWriter>& document) {
  if (c.options.indexOnly) return true;
  CreatedDocument created =
      createDocument(c.host, c.outputName, c.options.encoding);
  if (!created.writer) {
    printMessage(c.console, *created.failure, c.outputName);
    return false;
  }
  document = std::move(created.writer);
  return true;
}

void closeOutput(const ItemConversion& c, TextWriter& document) {
  if (!document.close()) {
    printMessage(c.console, ConsoleMessage::CannotWriteOutput, c.outputName);
  }
}

// A single item: its document is created first (a file whose output
// cannot be created gets no index line), then the item is read, its index
// line written and the document rendered and closed.
template <typename Read, typename Render>
ItemResult convertSingle(const ItemConversion& c, Read read, Render render) {
  std::unique_ptr<TextWriter> document;
  if (!createOutput(c, document)) return {false, 0};
  auto item = read(c.reader);
  if (c.index) {
    writeIndexRecord(*c.index, indexRecordOf(c.inputName, c.header, item));
  }
  if (document) {
    render(std::move(item), documentSettings(c.options), *document);
    closeOutput(c, *document);
  }
  return {true, 1};
}

// A thread is scanned first: one too large is refused before anything is
// created or indexed.
ItemResult convertThread(const ItemConversion& c) {
  ThreadScan scan = buildThreadTable(c.reader, c.reader.size(),
                                     c.options.indexOnly);
  if (scan.tooManyMessages) {
    printMessage(c.console, ConsoleMessage::ThreadTooLarge, c.inputName);
    return {false, 0};
  }
  int32_t count = scan.table.messageCount;
  std::unique_ptr<TextWriter> document;
  if (!createOutput(c, document)) return {false, 0};
  if (c.index) {
    writeIndexRecord(*c.index, threadIndexRecord(c.inputName, c.header, count));
  }
  if (document) {
    c.console.text("Total messages:");
    c.console.number(count);
    c.console.lineEnd();
    ThreadItem thread(c.reader, c.header, std::move(scan.table));
    writeThreadDocument(thread, documentSettings(c.options), *document);
    closeOutput(c, *document);
  }
  return {true, count};
}

}  // namespace

CreatedDocument createDocument(Host& host, const std::string& name,
                               OutputEncoding encoding) {
  if (isStoreFile(host, name)) {
    return {nullptr, ConsoleMessage::OutputIsStoreFile};
  }
  std::unique_ptr<OutputFile> file = host.createFile(name);
  if (!file) return {nullptr, ConsoleMessage::CannotCreateOutput};
  return {std::make_unique<TextWriter>(ChannelKind::CreatedFile,
                                       std::move(file), encoding),
          std::nullopt};
}

ItemResult convertItem(const ItemConversion& c) {
  switch (c.header.itemType) {
    case ItemType::EmailMessage:
      return convertSingle(c, readEmail, writeEmailDocument);
    case ItemType::ForumMessage:
      return convertSingle(c, readForumMessage, writeForumMessageDocument);
    case ItemType::ForumThread:
      return convertThread(c);
    case ItemType::DisplayArticle:
      return convertSingle(
          c, [&c](StoreReader& reader) {
            return readDisplayArticle(reader, c.header);
          },
          writeDisplayArticleDocument);
    case ItemType::EnsStory:
      return convertSingle(
          c, [&c](StoreReader& reader) { return readEnsStory(reader, c.header); },
          writeEnsStoryDocument);
  }
  return {false, 0};
}

}  // namespace kestron
