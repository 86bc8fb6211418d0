// The header fields every mail message KESTRON writes is made of: the
// address fields from stored names and addresses, Date from a stored
// timestamp (with the stored text kept in X-Kestron-Date when it is no
// real date), the X-Kestron fields for what has no standard field, and
// the notes of a recovered item (damage_notes.h) in X-Kestron-Damaged.
#ifndef KESTRON_MAIL_MAIL_FIELDS_H_
#define KESTRON_MAIL_MAIL_FIELDS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "mail/mail_dates.h"
#include "store/item_type.h"
#include "store/recipient_list.h"
#include "store/store_reader.h"

namespace kestron {

struct DocumentSettings;
struct ItemDamage;

// "Name: mailbox" for one stored name and address.
void appendMailboxField(std::string_view name, std::string_view storeName,
                        std::string_view storeAddress, std::string& out);
// "Name: mailbox, mailbox, ..." for a recipient list; nothing for an empty
// list.
void appendMailboxListField(std::string_view name, const RecipientList& list,
                            std::string& out);

// Date from `stamp` (or its fallback), and X-Kestron-Date with the stored
// date and time text when `stamp` is no real date. Returns the date used.
MailDate appendDateFields(const StoreTimestamp& stamp, const StoreTimestamp& fallback,
                          std::string& out);

// "X-Kestron-Item: " and the item type's name.
void appendItemField(ItemType type, std::string& out);
// An X-Kestron field of store text; nothing when the text is empty.
void appendStoreTextField(std::string_view name, std::string_view storeText,
                          std::string& out);
// Appends the decimal digits of `number`, a minus sign before them when
// it is negative.
void appendNumber(int64_t number, std::string& out);

// The X-Kestron-Damaged field of a note.
void appendDamageField(std::string_view note, std::string& head);
// The note of a single item recovered under /R whose text (an e-mail's
// texts) the file ends inside, as that field; nothing without /R or
// without missing bytes.
void appendMissingField(const ItemDamage& damage, const DocumentSettings& settings,
                        std::string& head);

// "Name: value", a value that needs no folding or encoding.
void appendSimpleField(std::string_view name, std::string_view value, std::string& out);

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_FIELDS_H_
