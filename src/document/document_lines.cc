#include "store/document_lines.h"

#include "store/store_timestamp.h"

namespace kestron {

void writeSubjectLine(TextWriter& document, ItemType type,
                      std::string_view subject) {
  document.text(itemTypeName(type));
  document.text("   Subject: ");
  document.text(subject);
}

void writeDateAndTime(TextWriter& document, const StoreTimestamp& stamp) {
  TimestampTexts texts = formatTimestamp(stamp);
  document.text("   ");
  document.text(texts.date);
  document.text("   ");
  document.text(texts.time);
}

}  // namespace kestron
