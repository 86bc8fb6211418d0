#include "mail/thread_mailbox.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "mail/mail_addresses.h"
#include "mail/mail_body.h"
#include "mail/mail_fields.h"
#include "mail/mail_headers.h"
#include "mail/mail_writer.h"
#include "mail/message_ids.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

// References names at most this many messages of a branch: the root and
// the nearest ancestors, which is what readers thread by.
constexpr size_t kReferencedMessages = 3;
constexpr size_t kNoParent = SIZE_MAX;

// The reply links of a sorted table's entries as the store holds them: for
// every entry the entry of its parent, the root of its branch (kNoParent
// and itself for a root) and how many messages of the thread stand above
// it, and every Message-ID, made once for all the fields that name it. A
// reply's parent is the message its record names, whatever the tree
// drawing makes of it, and a parent saved elsewhere is named too: a root
// whose record names a parent that is not in the thread has that parent's
// ID in `outsideIds`. A cycle of replies (a message that replies to
// itself is one) is cut at its lowest-numbered message, which becomes a
// root, so that every branch ends at a root.
struct ReplyLinks {
  std::vector<size_t> parentEntry;
  std::vector<size_t> rootEntry;
  std::vector<size_t> depth;
  std::vector<std::string> ids;
  std::vector<std::string> outsideIds;
};

// Cuts every cycle of `parentEntry` at its lowest entry (the lowest
// number: the table is sorted). Each entry is walked once.
void cutCycles(std::vector<size_t>& parentEntry) {
  enum : uint8_t { kUnseen, kOnWalk, kDone };
  std::vector<uint8_t> state(parentEntry.size(), kUnseen);
  std::vector<size_t> walk;
  for (size_t k = 0; k < parentEntry.size(); ++k) {
    walk.clear();
    size_t at = k;
    while (at != kNoParent && state[at] == kUnseen) {
      state[at] = kOnWalk;
      walk.push_back(at);
      at = parentEntry[at];
    }
    if (at != kNoParent && state[at] == kOnWalk) {
      // The walk came round to `at`: the cycle is the walk from there on.
      size_t lowest = at;
      for (auto member = walk.rbegin(); *member != at; ++member) {
        lowest = std::min(lowest, *member);
      }
      parentEntry[lowest] = kNoParent;
    }
    for (size_t member : walk) state[member] = kDone;
  }
}

ReplyLinks replyLinks(const ThreadTable& table, const ForumIds& ids) {
  ReplyLinks links;
  const auto count = static_cast<size_t>(table.messageCount);
  links.parentEntry.assign(count, kNoParent);
  links.ids.resize(count);
  links.outsideIds.resize(count);
  for (size_t k = 0; k < count; ++k) {
    // The table's parents are resolved: 0, or a number in the table.
    if (table.parentNumber[k] != 0) {
      const int32_t parent = findMessage(table, table.parentNumber[k]);
      if (parent >= 0) links.parentEntry[k] = static_cast<size_t>(parent);
    } else if (k < table.storedParentNumber.size() && table.storedParentNumber[k] != 0) {
      ids.appendMessage(table.storedParentNumber[k], links.outsideIds[k]);
    }
    ids.appendMessage(table.messageNumber[k], links.ids[k]);
  }
  cutCycles(links.parentEntry);
  // Every branch now ends at a root: each entry's root and depth are
  // found once.
  links.rootEntry.assign(count, kNoParent);
  links.depth.assign(count, 0);
  std::vector<size_t> walk;
  for (size_t k = 0; k < count; ++k) {
    walk.clear();
    size_t at = k;
    while (links.rootEntry[at] == kNoParent && links.parentEntry[at] != kNoParent) {
      walk.push_back(at);
      at = links.parentEntry[at];
    }
    if (links.rootEntry[at] == kNoParent) links.rootEntry[at] = at;
    for (auto member = walk.rbegin(); member != walk.rend(); ++member) {
      links.rootEntry[*member] = links.rootEntry[at];
      links.depth[*member] = links.depth[links.parentEntry[*member]] + 1;
    }
  }
  return links;
}

// The IDs of the branch above `entry`, from its parent up: the messages of
// the thread up to the root, then the parent the root names elsewhere;
// only the nearest and the topmost when there are more than
// kReferencedMessages.
void referencedIds(const ReplyLinks& links, size_t entry,
                   std::vector<const std::string*>& upward) {
  upward.clear();
  const size_t root = links.rootEntry[entry];
  const std::string& outside = links.outsideIds[root];
  const size_t above = links.depth[entry] + (outside.empty() ? 0 : 1);
  const size_t nearest = above > kReferencedMessages ? kReferencedMessages - 1 : above;
  size_t at = entry;
  while (upward.size() < nearest && links.parentEntry[at] != kNoParent) {
    at = links.parentEntry[at];
    upward.push_back(&links.ids[at]);
  }
  if (upward.size() < nearest) {
    upward.push_back(&outside);  // the whole branch is named
  } else if (above > nearest) {
    upward.push_back(outside.empty() ? &links.ids[root] : &outside);
  }
}

void appendThreadFields(const ReplyLinks& links, size_t entry,
                        const std::string& threadId,
                        std::vector<const std::string*>& upward, std::string& head) {
  referencedIds(links, entry, upward);
  head.append("Message-ID: ");
  head.append(links.ids[entry]);
  head.push_back('\n');
  if (!upward.empty()) {
    head.append("In-Reply-To: ");
    head.append(*upward.front());
    head.push_back('\n');
  }
  HeaderField references("References", head);
  references.token(threadId);
  for (auto at = upward.rbegin(); at != upward.rend(); ++at) references.token(**at);
  references.end();
}

// What recovery skipped or cut, on the message it follows (the bytes
// before the first record on the first message).
void appendDamageFields(const ThreadTable& table, size_t entry, std::string& head) {
  const ThreadDamage& damage = table.damage;
  if (damage.skipped.empty() && damage.cuts.empty()) return;
  if (entry == 0) {
    for (const std::string& note : notesBehind(damage, -1)) appendDamageField(note, head);
  }
  for (const std::string& note : notesBehind(damage, table.recordPosition[entry])) {
    appendDamageField(note, head);
  }
}

}  // namespace

void writeThreadMailbox(ThreadItem& thread, const DocumentSettings& settings,
                        MailWriter& mail) {
  ThreadTable& table = thread.table();
  const StoreHeader& header = thread.header();
  const ForumIds ids(header.forumName, header.sectionName);
  const ReplyLinks links = replyLinks(table, ids);
  std::string threadId;
  ids.appendThread(header.subject, threadId);
  // The entry of the sorted table each message to write stands at: under
  // /TO the table is put into the tree's order.
  std::vector<size_t> sortedEntry(static_cast<size_t>(table.messageCount));
  for (size_t k = 0; k < sortedEntry.size(); ++k) sortedEntry[k] = k;
  if (settings.treeOrder) {
    const MessageTree tree = buildMessageTree(table);
    for (size_t k = 0; k < tree.size(); ++k) {
      sortedEntry[k] = static_cast<size_t>(findMessage(table, tree[k].messageNumber));
    }
    applyTreeOrder(table, tree);
  }
  MailBodyRenderer renderer(
      {ItemType::ForumThread, settings.textWidth, settings.tabWidth});
  BodyPart part;
  std::string head;
  std::vector<const std::string*> upward;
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
    appendThreadFields(links, sortedEntry[j], threadId, upward, head);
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
    appendDamageFields(table, j, head);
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
