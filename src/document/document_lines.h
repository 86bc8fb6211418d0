// Lines the documents share: the subject line, the date and time text
// behind it, the recipient lines of mail and forum messages, a body at the
// document's widths, and the notes of a recovered item (damage_notes.h).
#ifndef KESTRON_DOCUMENT_DOCUMENT_LINES_H_
#define KESTRON_DOCUMENT_DOCUMENT_LINES_H_

#include <span>
#include <string>
#include <string_view>

#include "store/item_type.h"
#include "store/recipient_list.h"
#include "store/store_reader.h"

namespace kestron {

class TextWriter;
struct DocumentSettings;
struct ItemDamage;

// The column of the address in the From and recipient lines.
inline constexpr int kAddressColumn = 30;

// The display name, "   Subject: " and the subject; the line stays open.
void writeSubjectLine(TextWriter& document, ItemType type, std::string_view subject);
// "   ", the date text, "   ", the time text.
void writeDateAndTime(TextWriter& document, const StoreTimestamp& stamp);
// One line per entry: the prefix ("To:   ", "CC:   ", "BC:   ") on the
// first, six blanks on the others, the name, the address in column 30.
void writeRecipientLines(TextWriter& document, const RecipientList& list,
                         std::string_view firstPrefix);
// The lines of one body of an item of `type`.
void writeBody(std::string text, ItemType type, const DocumentSettings& settings,
               TextWriter& document);
// The same for a body lent from a store file's window: every byte is as
// it was when the call returns.
void writeLentBody(std::span<char> text, ItemType type, const DocumentSettings& settings,
                   TextWriter& document);

// A note as a line of its own in brackets, with the two empty lines that
// close a thread message behind it.
void writeNoteLine(std::string_view note, TextWriter& document);

// The note of a single item recovered under /R whose text (an e-mail's
// texts) the file ends inside: a line of its own behind the text; nothing
// without /R or without missing bytes.
void writeMissingNoteLine(const ItemDamage& damage, const DocumentSettings& settings,
                          TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_DOCUMENT_LINES_H_
