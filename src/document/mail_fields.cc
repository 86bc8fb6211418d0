#include "document/mail_fields.h"

#include <vector>

#include "document/mail_addresses.h"
#include "document/mail_headers.h"
#include "store/store_timestamp.h"

namespace kestron {

void appendMailboxField(std::string_view name, std::string_view storeName,
                        std::string_view storeAddress, std::string& out) {
  std::vector<std::string> tokens;
  appendMailboxTokens(storeName, storeAddress, tokens);
  appendHeaderField(name, tokens, out);
}

void appendMailboxListField(std::string_view name, const RecipientList& list,
                            std::string& out) {
  if (list.empty()) return;
  std::vector<std::string> tokens;
  for (const RecipientEntry& entry : list) {
    if (!tokens.empty()) tokens.back().push_back(',');
    appendMailboxTokens(entry.name, entry.address, tokens);
  }
  appendHeaderField(name, tokens, out);
}

MailDate appendDateFields(const StoreTimestamp& stamp,
                          const StoreTimestamp& fallback, std::string& out) {
  MailDate date = mailDateOf(stamp, fallback);
  appendSimpleField("Date", dateFieldText(date), out);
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

void appendSimpleField(std::string_view name, std::string_view value,
                       std::string& out) {
  out.append(name);
  out.append(": ");
  out.append(value);
  out.push_back('\n');
}

}  // namespace kestron
