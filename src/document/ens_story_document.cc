#include <utility>

#include "document/damage_notes.h"
#include "document/document_lines.h"
#include "document/document_settings.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "store/single_items.h"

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
