#include "mail/mail_fields.h"

#include "mail/mail_addresses.h"
#include "mail/mail_headers.h"
#include "store/store_damage.h"
#include "store/store_timestamp.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"

namespace kestron {

void appendMailboxField(std::string_view name, std::string_view storeName,
                        std::string_view storeAddress, std::string& out) {
  HeaderField field(name, out);
  addMailbox(field, storeName, storeAddress);
  field.end();
}

void appendMailboxListField(std::string_view name, const RecipientList& list,
                            std::string& out) {
  if (list.empty()) return;
  HeaderField field(name, out);
  for (size_t i = 0; i < list.size(); ++i) {
    addMailbox(field, list[i].name, list[i].address, i + 1 < list.size() ? "," : "");
  }
  field.end();
}

MailDate appendDateFields(const StoreTimestamp& stamp, const StoreTimestamp& fallback,
                          std::string& out) {
  MailDate date = mailDateOf(stamp, fallback);
  out.append("Date: ");
  appendDateFieldText(date, out);
  out.push_back('\n');
  if (!realDateOf(stamp)) {
    TimestampTexts texts = formatTimestamp(stamp);
    appendSimpleField("X-Kestron-Date", texts.date + " " + texts.time, out);
  }
  return date;
}

void appendItemField(ItemType type, std::string& out) {
  appendSimpleField("X-Kestron-Item", itemTypeName(type), out);
}

void appendStoreTextField(std::string_view name, std::string_view storeText,
                          std::string& out) {
  if (!storeText.empty()) appendTextField(name, storeText, out);
}

void appendNumber(int64_t number, std::string& out) {
  char digits[24];
  size_t count = 0;
  uint64_t magnitude =
      number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) digits[sizeof digits - 1 - count++] = '-';
  out.append(digits + sizeof digits - count, count);
}

void appendDamageField(std::string_view note, std::string& head) {
  // The note's words, folded where the line would grow too long.
  HeaderField field("X-Kestron-Damaged", head);
  size_t at = 0;
  while (at < note.size()) {
    size_t end = note.find(' ', at);
    if (end == std::string_view::npos) end = note.size();
    field.token(note.substr(at, end - at));
    at = end + 1;
  }
  field.end();
}

void appendMissingField(const ItemDamage& damage, const DocumentSettings& settings,
                        std::string& head) {
  if (!settings.recover || damage.missingBytes <= 0) return;
  appendDamageField(missingNote(damage.missingBytes), head);
}

void appendSimpleField(std::string_view name, std::string_view value, std::string& out) {
  out.append(name);
  out.append(": ");
  out.append(value);
  out.push_back('\n');
}

}  // namespace kestron
