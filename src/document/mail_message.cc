#include "document/mail_message.h"

#include <optional>
#include <string>
#include <utility>

#include "document/document_settings.h"
#include "document/mail_addresses.h"
#include "document/mail_body.h"
#include "document/mail_fields.h"
#include "document/mail_headers.h"
#include "document/mail_writer.h"
#include "document/message_ids.h"
#include "store/single_items.h"
#include "store/store_header.h"

namespace kestron {
namespace {

TextSettings textSettings(ItemType type, const DocumentSettings& settings) {
  return {type, settings.textWidth, settings.tabWidth};
}

void addStamp(IdHash& hash, const StoreTimestamp& stamp) {
  hash.add(std::string_view(reinterpret_cast<const char*>(stamp.data()), stamp.size()));
}

void addList(IdHash& hash, const RecipientList& list) {
  hash.add(static_cast<int64_t>(list.size()));
  for (const RecipientEntry& entry : list) {
    hash.add(entry.name);
    hash.add(entry.address);
  }
}

// The key of a single item: what its header and its first block hold.
IdHash itemHash(ItemType type, const StoreHeader& header, std::string_view subject) {
  IdHash hash;
  hash.add(static_cast<int64_t>(type));
  addStamp(hash, header.updated);
  hash.add(subject);
  hash.add(header.forumName);
  hash.add(header.sectionName);
  return hash;
}

// The fields every single item has, after its address fields: Subject,
// Date, Message-ID, the item's type, forum and section.
MailDate appendItemFields(ItemType type, const StoreHeader& header,
                          std::string_view subject, const StoreTimestamp& stamp,
                          const IdHash& hash, std::string& head) {
  appendTextField("Subject", subject, head);
  MailDate date = appendDateFields(stamp, header.updated, head);
  appendSimpleField("Message-ID", itemMessageId(hash.value()), head);
  appendItemField(type, head);
  appendStoreTextField("X-Kestron-Forum", header.forumName, head);
  appendStoreTextField("X-Kestron-Section", header.sectionName, head);
  return date;
}

// Writes a message of one text part: the fields, the part's fields and
// its lines, `text` rendered by `renderer` as its one part.
void writeSinglePart(std::string& head, std::string& text, MailBodyRenderer& renderer,
                     std::string_view sender, const MailDate& date, MailWriter& mail) {
  BodyPart part;
  renderer.renderSingle(text, part);
  head.append("MIME-Version: 1.0\n");
  appendPartFields(part, head);
  head.push_back('\n');
  mail.begin(sender, date);
  mail.lines(head, false);
  renderer.writeLines(text, part, mail);
  mail.end();
}

// A message of one body.
void writeOneBody(std::string& head, std::string text, ItemType type,
                  const DocumentSettings& settings, std::string_view sender,
                  const MailDate& date, MailWriter& mail) {
  MailBodyRenderer renderer(textSettings(type, settings));
  writeSinglePart(head, text, renderer, sender, date, mail);
}

constexpr std::string_view kNoSender = "";

std::string senderOf(std::string_view storeAddress) {
  return std::string(envelopeSenderOf(bareAddressOf(storeAddress)));
}

}  // namespace

void writeEmailMail(EmailItem item, const StoreHeader& header,
                    const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::EmailMessage;
  const MailBlock& block = item.block;
  RecipientList cc = item.firstCopies.cc;
  cc.insert(cc.end(), item.furtherCopies.cc.begin(), item.furtherCopies.cc.end());
  RecipientList bcc = item.firstCopies.bc;
  bcc.insert(bcc.end(), item.furtherCopies.bc.begin(), item.furtherCopies.bc.end());

  IdHash hash = itemHash(kType, header, block.subject);
  addStamp(hash, block.date);
  hash.add(block.senderName);
  hash.add(block.senderAddress);
  addList(hash, item.to);
  addList(hash, cc);
  addList(hash, bcc);

  std::string head;
  appendMailboxField("From", block.senderName, block.senderAddress, head);
  appendMailboxListField("To", item.to, head);
  appendMailboxListField("Cc", cc, head);
  appendMailboxListField("Bcc", bcc, head);
  MailDate date = appendItemFields(kType, header, block.subject, block.date, hash, head);
  std::string sender = senderOf(block.senderAddress);

  MailBodyRenderer renderer(textSettings(kType, settings));
  if (item.texts.textPartCount() < 2) {
    std::string text = item.texts.next().value_or(std::string());
    writeSinglePart(head, text, renderer, sender, date, mail);
    return;
  }
  BodyPart part;
  head.append("MIME-Version: 1.0\n");
  head.append("Content-Type: multipart/mixed;\n boundary=\"");
  head.append(kPartBoundary);
  head.append("\"\n\n");
  mail.begin(sender, date);
  mail.lines(head, false);
  // Each text part is read only when the one before it has been written.
  std::string partHead;
  while (std::optional<std::string> text = item.texts.next()) {
    renderer.render(*text, part, true);
    partHead.assign("--");
    partHead.append(kPartBoundary);
    partHead.push_back('\n');
    appendPartFields(part, partHead);
    partHead.push_back('\n');
    mail.lines(partHead, false);
    mail.lines(part.lines, part.mayBeQuoted());
  }
  partHead.assign("--");
  partHead.append(kPartBoundary);
  partHead.append("--\n");
  mail.lines(partHead, false);
  mail.end();
}

void writeForumMessageMail(ForumMessageItem item, const StoreHeader& header,
                           const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::ForumMessage;
  const MailBlock& block = item.block;
  IdHash hash = itemHash(kType, header, block.subject);
  addStamp(hash, block.date);
  hash.add(block.senderName);
  hash.add(block.senderAddress);
  addList(hash, item.to);
  hash.add(item.forumName);
  hash.add(item.sectionName);

  std::string head;
  appendMailboxField("From", block.senderName, block.senderAddress, head);
  appendMailboxListField("To", item.to, head);
  StoreHeader places = header;
  // The message's own forum and section, where it names them.
  if (!item.forumName.empty()) places.forumName = item.forumName;
  if (!item.sectionName.empty()) places.sectionName = item.sectionName;
  MailDate date = appendItemFields(kType, places, block.subject, block.date, hash, head);
  if ((item.flags & kPrivateFlag) != 0) {
    appendSimpleField("X-Kestron-Private", "yes", head);
  }
  writeOneBody(head, std::move(item.text), kType, settings, senderOf(block.senderAddress),
               date, mail);
}

void writeDisplayArticleMail(DisplayArticleItem item, const StoreHeader& header,
                             const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::DisplayArticle;
  IdHash hash = itemHash(kType, header, item.subject);
  std::string head;
  appendMailboxField("From", {}, kNoSender, head);
  MailDate date = appendItemFields(kType, header, item.subject, item.updated, hash, head);
  std::string text = item.lentText.empty()
                         ? std::move(item.text)
                         : std::string(item.lentText.begin(), item.lentText.end());
  writeOneBody(head, std::move(text), kType, settings, senderOf(kNoSender), date, mail);
}

void writeEnsStoryMail(EnsStoryItem item, const StoreHeader& header,
                       const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::EnsStory;
  IdHash hash = itemHash(kType, header, item.subject);
  addStamp(hash, item.storyDate);
  hash.add(item.firstString);
  hash.add(item.secondString);
  std::string head;
  appendMailboxField("From", {}, kNoSender, head);
  MailDate date =
      appendItemFields(kType, header, item.subject, item.storyDate, hash, head);
  appendStoreTextField("X-Kestron-Story-1", item.firstString, head);
  appendStoreTextField("X-Kestron-Story-2", item.secondString, head);
  writeOneBody(head, std::move(item.text), kType, settings, senderOf(kNoSender), date,
               mail);
}

}  // namespace kestron
