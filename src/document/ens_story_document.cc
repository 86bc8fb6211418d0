#include "index/index_record.h"
#include "store/document_lines.h"
#include "store/single_item_documents.h"
#include "text/message_text.h"

namespace kestron {

DocumentResult writeEnsStoryDocument(DocumentContext& context) {
  const StoreHeader& header = context.header;
  const ConversionOptions& options = context.options;
  StoreReader& reader = context.reader;
  TextWriter* document = nullptr;
  if (!options.indexOnly && !(document = openDocument(context))) {
    return {false, 0};
  }
  if (!document && !context.index) return {true, 1};

  reader.read16();  // not used
  reader.read32();  // not used
  StoreTimestamp storyDate = reader.readTimestamp();
  std::string firstString = reader.readCountedString();
  std::string secondString = reader.readCountedString();
  reader.read32();  // not used
  if (context.index) {
    writeIndexRecord(*context.index,
                     {options.inputName, itemTypeName(header.itemType),
                      header.forumName, firstString, secondString,
                      std::nullopt});
  }
  if (!document) return {true, 1};

  int32_t textLength = reader.read32();
  writeSubjectLine(*document, header.itemType, header.subject);
  if (options.showDates) writeDateAndTime(*document, storyDate);
  document->lineEnd();
  writeMessageText(reader, textLength,
                   {header.itemType, options.textWidth, options.tabWidth},
                   *document);
  return {true, 1};
}

}  // namespace kestron
