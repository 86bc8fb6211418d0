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
#include "output/text_writer.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

// References names at most this many messages of a branch.
constexpr size_t kReferencedMessages = 10;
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
// tree slot, and for every slot the slot of its parent.
struct ReplyLinks {
  MessageTree tree;
  std::vector<size_t> slotOfEntry;
  std::vector<size_t> parentSlot;
};

// `table` is sorted. The tree places every message once; a slot's parent
// is the nearest slot before it one level up.
ReplyLinks replyLinks(const ThreadTable& table) {
  ReplyLinks links;
  links.tree = buildMessageTree(table);
  const size_t count = links.tree.size();
  links.slotOfEntry.assign(count, 0);
  links.parentSlot.assign(count, kNoParent);
  std::vector<size_t> path;
  for (size_t k = 0; k < count; ++k) {
    const TreeSlot& slot = links.tree[k];
    size_t depth = std::min(static_cast<size_t>(slot.depth), path.size());
    path.resize(depth);
    if (depth > 0) links.parentSlot[k] = path[depth - 1];
    path.push_back(k);
    int32_t entry = findMessage(table, slot.messageNumber);
    if (entry >= 0) links.slotOfEntry[static_cast<size_t>(entry)] = k;
  }
  return links;
}

// The branch of `slot` from its root down to its parent, shortened to the
// root and the nearest messages.
std::vector<int32_t> referencedNumbers(const ReplyLinks& links, size_t slot) {
  std::vector<int32_t> upward;
  int32_t root = 0;
  for (size_t at = links.parentSlot[slot]; at != kNoParent;
       at = links.parentSlot[at]) {
    root = links.tree[at].messageNumber;
    if (upward.size() < kReferencedMessages) upward.push_back(root);
  }
  std::vector<int32_t> numbers;
  if (upward.empty()) return numbers;
  if (upward.back() != root) {
    upward.pop_back();
    upward.push_back(root);
  }
  numbers.assign(upward.rbegin(), upward.rend());
  return numbers;
}

void appendThreadFields(const ReplyLinks& links, size_t slot, uint64_t key,
                        std::string& head) {
  std::vector<int32_t> branch = referencedNumbers(links, slot);
  appendSimpleField("Message-ID",
                    threadMessageId(key, links.tree[slot].messageNumber),
                    head);
  if (!branch.empty()) {
    appendSimpleField("In-Reply-To", threadMessageId(key, branch.back()),
                      head);
  }
  std::vector<std::string> references{threadRootId(key)};
  for (int32_t number : branch) {
    references.push_back(threadMessageId(key, number));
  }
  appendHeaderField("References", references, head);
}

}  // namespace

void writeThreadMailbox(ThreadItem& thread, const DocumentSettings& settings,
                        MailWriter& mail) {
  ThreadTable& table = thread.table();
  const StoreHeader& header = thread.header();
  const uint64_t key = threadKey(header, table);
  ReplyLinks links = replyLinks(table);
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
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    ThreadMessageItem* message = thread.message(j);
    if (message == nullptr) return;
    head.clear();
    appendMailboxField("From", message->fromName, message->fromAddress, head);
    if (!message->toName.empty() || !message->toAddress.empty()) {
      appendMailboxField("To", message->toName, message->toAddress, head);
    }
    appendTextField("Subject", header.subject, head);
    MailDate date = appendDateFields(message->posted, header.updated, head);
    appendThreadFields(links, links.slotOfEntry[j], key, head);
    appendItemField(ItemType::ForumThread, head);
    appendStoreTextField("X-Kestron-Forum", header.forumName, head);
    appendStoreTextField("X-Kestron-Section", header.sectionName, head);
    appendSimpleField("X-Kestron-Number",
                      trimmedNumberText(message->messageNumber), head);
    if (message->parentNumber != 0) {
      appendSimpleField("X-Kestron-Reply-To",
                        trimmedNumberText(message->parentNumber), head);
    }
    if ((message->flags & kPrivateFlag) != 0) {
      appendSimpleField("X-Kestron-Private", "yes", head);
    }
    head.append("MIME-Version: 1.0\n");
    renderer.render(message->text, part);
    appendPartFields(part, head);
    head.push_back('\n');
    mail.begin(envelopeSenderOf(addrSpecOf(message->fromAddress)), date);
    mail.lines(head);
    mail.lines(part.lines);
    mail.end();
  }
}

}  // namespace kestron
