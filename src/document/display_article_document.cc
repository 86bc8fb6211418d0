#include <utility>

#include "document/document_lines.h"
#include "document/document_settings.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "text/message_text.h"

namespace kestron {

void writeDisplayArticleDocument(DisplayArticleItem item,
                                 const DocumentSettings& settings,
                                 TextWriter& document) {
  constexpr ItemType kType = ItemType::DisplayArticle;
  writeSubjectLine(document, kType, item.subject);
  document.lineEnd();
  if (settings.showDates) {
    writeDateAndTime(document, item.updated);
    document.lineEnd();
  }
  document.lineEnd();
  writeMessageText(std::move(item.text),
                   {kType, settings.textWidth, settings.tabWidth}, document);
}

}  // namespace kestron
