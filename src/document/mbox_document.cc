#include "document/mbox_document.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document_settings.h"
#include "document/mail_addresses.h"
#include "document/mail_body.h"
#include "document/mail_fields.h"
#include "document/mail_headers.h"
#include "document/mail_writer.h"
#include "document/message_ids.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

// References names at most this many messages of a branch: the root and
// the nearest ancestors, which is what readers thread by.
constexpr size_t kReferencedMessages = 3;
constexpr size_t kNoParent = SIZE_MAX;

uint64_t threadKey(const StoreHeader& header, const ThreadTable& table) {
  IdHash hash;
  hash.add(header.forumName);
  hash.add(header.sectionName);
  hash.add(header.subject);
  hash.add(table.messageCount > 0 ? table.messageNumber.front() : 0);
  return hash.value();
}

// Where each message stands in the reply tree: for every table entry its
// tree slot, for every slot the slot of its parent and of its root, and
// the Message-ID of every slot, made once for all the fields that name it.
struct ReplyLinks {
  MessageTree tree;
  std::vector<size_t> slotOfEntry;
  std::vector<size_t> parentSlot;
  std::vector<size_t> rootSlot;
  std::vector<std::string> ids;
};

// `table` is sorted. The tree places every message once; a slot's parent
// is the nearest slot before it one level up.
ReplyLinks replyLinks(const ThreadTable& table, const ThreadIds& ids) {
  ReplyLinks links;
  links.tree = buildMessageTree(table);
  const size_t count = links.tree.size();
  links.slotOfEntry.assign(count, 0);
  links.parentSlot.assign(count, kNoParent);
  links.rootSlot.assign(count, 0);
  links.ids.resize(count);
  std::vector<size_t> path;
  // Most slots hold the entry behind the one before: that entry is tried
  // first, taken when it is the first with the slot's number (as the
  // search finds it).
  const std::vector<int32_t>& numbers = table.messageNumber;
  size_t next = 0;
  for (size_t k = 0; k < count; ++k) {
    const TreeSlot& slot = links.tree[k];
    size_t depth = std::min(static_cast<size_t>(slot.depth), path.size());
    path.resize(depth);
    if (depth > 0) links.parentSlot[k] = path[depth - 1];
    links.rootSlot[k] = depth > 0 ? links.rootSlot[path[depth - 1]] : k;
    ids.appendMessage(slot.messageNumber, links.ids[k]);
    path.push_back(k);
    const bool isNext = next < numbers.size() && numbers[next] == slot.messageNumber &&
                        (next == 0 || numbers[next - 1] != slot.messageNumber);
    const int32_t entry =
        isNext ? static_cast<int32_t>(next) : findMessage(table, slot.messageNumber);
    if (entry >= 0) {
      links.slotOfEntry[static_cast<size_t>(entry)] = k;
      next = static_cast<size_t>(entry) + 1;
    }
  }
  return links;
}

// The branch of `slot` from its parent up to its root, shortened to the
// nearest messages and the root, into `upward`.
void referencedSlots(const ReplyLinks& links, size_t slot, std::vector<size_t>& upward) {
  upward.clear();
  size_t at = links.parentSlot[slot];
  if (at == kNoParent) return;
  while (at != kNoParent && upward.size() + 1 < kReferencedMessages) {
    upward.push_back(at);
    at = links.parentSlot[at];
  }
  if (at != kNoParent) upward.push_back(links.rootSlot[slot]);
}

void appendThreadFields(const ReplyLinks& links, size_t slot, const std::string& threadId,
                        std::vector<size_t>& upward, std::string& head) {
  referencedSlots(links, slot, upward);
  head.append("Message-ID: ");
  head.append(links.ids[slot]);
  head.push_back('\n');
  if (!upward.empty()) {
    head.append("In-Reply-To: ");
    head.append(links.ids[upward.front()]);
    head.push_back('\n');
  }
  HeaderField references("References", head);
  references.token(threadId);
  for (auto at = upward.rbegin(); at != upward.rend(); ++at) {
    references.token(links.ids[*at]);
  }
  references.end();
}

}  // namespace

void writeThreadMailbox(ThreadItem& thread, const DocumentSettings& settings,
                        MailWriter& mail) {
  ThreadTable& table = thread.table();
  const StoreHeader& header = thread.header();
  const ThreadIds ids(threadKey(header, table));
  ReplyLinks links = replyLinks(table, ids);
  std::string threadId;
  ids.appendThread(threadId);
  if (settings.treeOrder) {
    applyTreeOrder(table, links.tree);
    // Entry k now holds the message of slot k.
    for (size_t k = 0; k < links.slotOfEntry.size(); ++k) {
      links.slotOfEntry[k] = k;
    }
  }
  MailBodyRenderer renderer(
      {ItemType::ForumThread, settings.textWidth, settings.tabWidth});
  BodyPart part;
  std::string head;
  std::vector<size_t> upward;
  std::string sender;
  // The fields every message of the thread shares are made once.
  std::string subjectField;
  appendTextField("Subject", header.subject, subjectField);
  std::string placeFields;
  appendItemField(ItemType::ForumThread, placeFields);
  appendStoreTextField("X-Kestron-Forum", header.forumName, placeFields);
  appendStoreTextField("X-Kestron-Section", header.sectionName, placeFields);
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    // The fields are taken and the body is resolved and filled where the
    // reader holds them.
    const LentThreadMessage* message = thread.messageInPlace(j);
    if (message == nullptr) return;
    head.clear();
    appendMailboxField("From", message->fromName, message->fromAddress, head);
    if (!message->toName.empty() || !message->toAddress.empty()) {
      appendMailboxField("To", message->toName, message->toAddress, head);
    }
    head.append(subjectField);
    MailDate date = appendDateFields(message->posted, header.updated, head);
    appendThreadFields(links, links.slotOfEntry[j], threadId, upward, head);
    head.append(placeFields);
    head.append("X-Kestron-Number: ");
    appendNumber(message->messageNumber, head);
    head.push_back('\n');
    if (message->parentNumber != 0) {
      head.append("X-Kestron-Reply-To: ");
      appendNumber(message->parentNumber, head);
      head.push_back('\n');
    }
    if ((message->flags & kPrivateFlag) != 0) {
      appendSimpleField("X-Kestron-Private", "yes", head);
    }
    head.append("MIME-Version: 1.0\n");
    renderer.renderLent(message->text, part);
    appendPartFields(part, head);
    head.push_back('\n');
    sender.clear();
    appendBareAddress(message->fromAddress, sender);
    mail.begin(envelopeSenderOf(sender), date);
    mail.lines(head, false);
    renderer.writeLentLines(part, mail);
    mail.end();
  }
}

}  // namespace kestron
