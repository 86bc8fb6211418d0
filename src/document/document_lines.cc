#include "document/document_lines.h"

#include <utility>

#include "output/text_writer.h"
#include "store/store_damage.h"
#include "store/store_timestamp.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"
#include "text/message_text.h"

namespace kestron {
namespace {

// Six characters, as wide as "To:   ", so further names line up under the first.
constexpr std::string_view kContinuationPrefix = "      ";

}  // namespace

void writeSubjectLine(TextWriter& document, ItemType type, std::string_view subject) {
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

void writeRecipientLines(TextWriter& document, const RecipientList& list,
                         std::string_view firstPrefix) {
  // Only the first entry gets the given prefix; an empty list writes nothing, not even the prefix.
  std::string_view prefix = firstPrefix;
  for (const RecipientEntry& entry : list) {
    document.text(prefix);
    document.text(entry.name);
    document.moveToColumn(kAddressColumn);
    document.text(entry.address);
    document.lineEnd();
    prefix = kContinuationPrefix;
  }
}

void writeBody(std::string text, ItemType type, const DocumentSettings& settings,
               TextWriter& document) {
  writeMessageText(std::move(text), {type, settings.textWidth, settings.tabWidth},
                   document);
}

void writeLentBody(std::span<char> text, ItemType type, const DocumentSettings& settings,
                   TextWriter& document) {
  MessageTextWriter({type, settings.textWidth, settings.tabWidth})
      .writeLent(text, document);
}

void writeNoteLine(std::string_view note, TextWriter& document) {
  std::string line = "[";
  line += note;
  line += ']';
  document.textLine(line);
  document.textLine({});
  document.textLine({});
}

void writeMissingNoteLine(const ItemDamage& damage, const DocumentSettings& settings,
                          TextWriter& document) {
  if (!settings.recover || damage.missingBytes <= 0) return;
  if (document.column() != 0) document.lineEnd();
  std::string line = "[";
  line.append(missingNote(damage.missingBytes));
  line.push_back(']');
  document.textLine(line);
}

}  // namespace kestron
