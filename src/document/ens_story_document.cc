#include <utility>

#include "document/document_lines.h"
#include "document/document_settings.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "text/message_text.h"

namespace kestron {

void writeEnsStoryDocument(EnsStoryItem item,
                           const DocumentSettings& settings,
                           TextWriter& document) {
  constexpr ItemType kType = ItemType::EnsStory;
  writeSubjectLine(document, kType, item.subject);
  if (settings.showDates) writeDateAndTime(document, item.storyDate);
  document.lineEnd();
  writeMessageText(std::move(item.text),
                   {kType, settings.textWidth, settings.tabWidth}, document);
}

}  // namespace kestron
