#include <utility>

#include "document/document_lines.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "store/single_items.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"

namespace kestron {

void writeEnsStoryDocument(EnsStoryItem item, const DocumentSettings& settings,
                           TextWriter& document) {
  writeSubjectLine(document, ItemType::EnsStory, item.subject);
  if (settings.showDates) writeDateAndTime(document, item.storyDate);
  document.lineEnd();
  writeBody(std::move(item.text), ItemType::EnsStory, settings, document);
  writeMissingNoteLine(item.damage, settings, document);
}

}  // namespace kestron
