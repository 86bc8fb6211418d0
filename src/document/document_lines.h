// Lines the single-item documents share: the subject line and the date and
// time text behind it.
#ifndef KESTRON_STORE_DOCUMENT_LINES_H_
#define KESTRON_STORE_DOCUMENT_LINES_H_

#include <string_view>

#include "driver/text_writer.h"
#include "store/item_type.h"
#include "store/store_reader.h"

namespace kestron {

// The display name, "   Subject: " and the subject; the line stays open.
void writeSubjectLine(TextWriter& document, ItemType type,
                      std::string_view subject);
// "   ", the date text, "   ", the time text.
void writeDateAndTime(TextWriter& document, const StoreTimestamp& stamp);

}  // namespace kestron

#endif  // KESTRON_STORE_DOCUMENT_LINES_H_
