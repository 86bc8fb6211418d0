#include "mail/single_item_mail.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "mail/mail_addresses.h"
#include "mail/mail_body.h"
#include "mail/mail_fields.h"
#include "mail/mail_headers.h"
#include "mail/mail_writer.h"
#include "mail/message_ids.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"

namespace kestron {
namespace {

TextSettings textSettings(ItemType type, const DocumentSettings& settings) {
  return {type, settings.textWidth, settings.tabWidth};
}

void addStamp(IdHash& hash, const StoreTimestamp& stamp) {
  hash.add(std::string_view(reinterpret_cast<const char*>(stamp.data()), stamp.size()));
}

void addList(IdHash& hash, const RecipientList& list) {
  hash.addNumber(static_cast<int64_t>(list.size()));
  for (const RecipientEntry& entry : list) {
    hash.add(entry.name);
    hash.add(entry.address);
  }
}

// The fields every single item has, after its address fields: Subject,
// Date, Message-ID (and the fields of `links` behind it), the item's type,
// forum and section.
MailDate appendItemFields(ItemType type, const StoreHeader& header,
                          std::string_view subject, const StoreTimestamp& stamp,
                          std::string_view messageId, std::string& head,
                          std::string_view links = {}) {
  appendTextField("Subject", subject, head);
  MailDate date = appendDateFields(stamp, header.updated, head);
  appendSimpleField("Message-ID", messageId, head);
  head.append(links);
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

  // An e-mail is what it holds: its date, subject, sender, recipients and
  // texts, wherever it was saved and whenever.
  IdHash hash(itemTypeName(kType));
  addStamp(hash, block.date);
  hash.add(block.subject);
  hash.add(block.senderName);
  hash.add(block.senderAddress);
  addList(hash, item.to);
  addList(hash, cc);
  addList(hash, bcc);
  const size_t textCount = item.texts.textPartCount();
  hash.addNumber(static_cast<int64_t>(textCount));
  std::string text;
  if (textCount < 2) {
    text = item.texts.next().value_or(std::string());
    hash.add(text);
  } else {
    // The texts are read once for the ID, and again one at a time as
    // they are written.
    MailTexts texts = item.texts;
    std::string storage;
    while (std::optional<std::span<char>> lent = texts.nextLent(storage)) {
      hash.add({lent->data(), lent->size()});
    }
  }

  std::string head;
  appendMailboxField("From", block.senderName, block.senderAddress, head);
  appendMailboxListField("To", item.to, head);
  appendMailboxListField("Cc", cc, head);
  appendMailboxListField("Bcc", bcc, head);
  MailDate date = appendItemFields(kType, header, block.subject, block.date,
                                   itemMessageId(hash), head);
  appendMissingField(item.damage, settings, head);
  std::string sender = senderOf(block.senderAddress);

  MailBodyRenderer renderer(textSettings(kType, settings));
  if (textCount < 2) {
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
  while (std::optional<std::string> partText = item.texts.next()) {
    renderer.render(*partText, part, true);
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
  StoreHeader places = header;
  // The message's own forum and section, where it names them.
  if (!item.forumName.empty()) places.forumName = item.forumName;
  if (!item.sectionName.empty()) places.sectionName = item.sectionName;
  // The message has the ID it has in a thread of its forum and section,
  // and names its parent and its thread as a thread message does, so that
  // a reader files it into the thread wherever that was saved. A message
  // that replies to itself is a root, as in a thread.
  const ForumIds ids(places.forumName, places.sectionName);
  std::string messageId;
  ids.appendMessage(item.messageNumber, messageId);

  std::string links;
  std::string parentId;
  if (item.parentNumber != 0 && item.parentNumber != item.messageNumber) {
    ids.appendMessage(item.parentNumber, parentId);
    appendSimpleField("In-Reply-To", parentId, links);
  }
  HeaderField references("References", links);
  std::string threadId;
  ids.appendThread(block.subject, threadId);
  references.token(threadId);
  if (!parentId.empty()) references.token(parentId);
  references.end();

  std::string head;
  appendMailboxField("From", block.senderName, block.senderAddress, head);
  appendMailboxListField("To", item.to, head);
  MailDate date =
      appendItemFields(kType, places, block.subject, block.date, messageId, head, links);
  appendMissingField(item.damage, settings, head);
  head.append("X-Kestron-Number: ");
  appendNumber(item.messageNumber, head);
  head.push_back('\n');
  if (item.parentNumber != 0) {
    head.append("X-Kestron-Reply-To: ");
    appendNumber(item.parentNumber, head);
    head.push_back('\n');
  }
  if ((item.flags & kPrivateFlag) != 0) {
    appendSimpleField("X-Kestron-Private", "yes", head);
  }
  writeOneBody(head, std::move(item.text), kType, settings, senderOf(block.senderAddress),
               date, mail);
}

void writeDisplayArticleMail(DisplayArticleItem item, const StoreHeader& header,
                             const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::DisplayArticle;
  std::string text = item.lentText.empty()
                         ? std::move(item.text)
                         : std::string(item.lentText.begin(), item.lentText.end());
  // An article is its subject, its date, where it was published and its
  // text.
  IdHash hash(itemTypeName(kType));
  addStamp(hash, item.updated);
  hash.add(item.subject);
  hash.add(header.forumName);
  hash.add(header.sectionName);
  hash.add(text);
  std::string head;
  appendMailboxField("From", {}, kNoSender, head);
  MailDate date = appendItemFields(kType, header, item.subject, item.updated,
                                   itemMessageId(hash), head);
  appendMissingField(item.damage, settings, head);
  writeOneBody(head, std::move(text), kType, settings, senderOf(kNoSender), date, mail);
}

void writeEnsStoryMail(EnsStoryItem item, const StoreHeader& header,
                       const DocumentSettings& settings, MailWriter& mail) {
  constexpr ItemType kType = ItemType::EnsStory;
  // A story is its subject, its date, where it was published, its two
  // strings and its text.
  IdHash hash(itemTypeName(kType));
  addStamp(hash, item.storyDate);
  hash.add(item.subject);
  hash.add(header.forumName);
  hash.add(header.sectionName);
  hash.add(item.firstString);
  hash.add(item.secondString);
  hash.add(item.text);
  std::string head;
  appendMailboxField("From", {}, kNoSender, head);
  MailDate date = appendItemFields(kType, header, item.subject, item.storyDate,
                                   itemMessageId(hash), head);
  appendMissingField(item.damage, settings, head);
  appendStoreTextField("X-Kestron-Story-1", item.firstString, head);
  appendStoreTextField("X-Kestron-Story-2", item.secondString, head);
  writeOneBody(head, std::move(item.text), kType, settings, senderOf(kNoSender), date,
               mail);
}

}  // namespace kestron
