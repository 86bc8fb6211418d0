#include <utility>

#include "document/document_lines.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "store/single_items.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"

namespace kestron {

void writeDisplayArticleDocument(DisplayArticleItem item,
                                 const DocumentSettings& settings, TextWriter& document) {
  writeSubjectLine(document, ItemType::DisplayArticle, item.subject);
  document.lineEnd();
  if (settings.showDates) {
    writeDateAndTime(document, item.updated);
    document.lineEnd();
  }
  document.lineEnd();
  if (!item.lentText.empty()) {
    writeLentBody(item.lentText, ItemType::DisplayArticle, settings, document);
  } else {
    writeBody(std::move(item.text), ItemType::DisplayArticle, settings, document);
  }
  writeMissingNoteLine(item.damage, settings, document);
}

}  // namespace kestron
