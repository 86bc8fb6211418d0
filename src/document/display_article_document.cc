#include "index/index_record.h"
#include "store/document_lines.h"
#include "store/single_item_documents.h"
#include "text/message_text.h"

namespace kestron {

DocumentResult writeDisplayArticleDocument(DocumentContext& context) {
  const StoreHeader& header = context.header;
  const ConversionOptions& options = context.options;
  TextWriter* document = nullptr;
  if (!options.indexOnly && !(document = openDocument(context))) {
    return {false, 0};
  }
  if (context.index) {
    writeIndexRecord(*context.index,
                     {options.inputName, itemTypeName(header.itemType),
                      header.sectionName, header.forumName, header.subject,
                      std::nullopt});
  }
  if (!document) return {true, 1};

  writeSubjectLine(*document, header.itemType, header.subject);
  document->lineEnd();
  if (options.showDates) {
    writeDateAndTime(*document, header.updated);
    document->lineEnd();
  }
  document->lineEnd();
  writeMessageText(context.reader, header.textLength,
                   {header.itemType, options.textWidth, options.tabWidth},
                   *document);
  return {true, 1};
}

}  // namespace kestron
