#include "html/thread_page.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "html/body_html.h"
#include "html/html_text.h"
#include "html/page_dates.h"
#include "html/page_frame.h"
#include "html/page_parts.h"
#include "html/page_writer.h"
#include "html/search_words.h"
#include "store/item_type.h"
#include "store/store_header.h"
#include "store/thread_item.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

constexpr std::string_view kRoot = "../";

// What the page needs of every message before any is written: the tree
// names each message's sender, and the links go only to messages whose
// record could be read.
struct MessageFacts {
  bool readable = false;
  int32_t storedParent = 0;
  std::string sender;
  StoreTimestamp posted{};
  // The entries answering this one (by the table's resolved parents), in
  // number order.
  std::vector<int32_t> replies;
};

std::vector<MessageFacts> gatherFacts(ThreadItem& thread) {
  const ThreadTable& table = thread.table();
  size_t count = static_cast<size_t>(table.messageCount);
  std::vector<MessageFacts> facts(count);
  for (size_t j = 0; j < count; ++j) {
    const LentThreadMessage* message = thread.messageInPlace(j);
    if (message == nullptr) continue;
    facts[j].readable = true;
    facts[j].storedParent = message->parentNumber;
    facts[j].sender.assign(message->fromName);
    facts[j].posted = message->posted;
  }
  for (size_t j = 0; j < count; ++j) {
    if (table.parentNumber[j] == 0) continue;
    int32_t parent = findMessage(table, table.parentNumber[j]);
    if (parent >= 0)
      facts[static_cast<size_t>(parent)].replies.push_back(static_cast<int32_t>(j));
  }
  return facts;
}

void appendAnchorOf(int32_t number, std::string& out) {
  out.push_back('m');
  appendNumber(number, out);
}

// "#501" as a link to the message when its record could be read.
void appendMessageLink(const ThreadTable& table, const std::vector<MessageFacts>& facts,
                       int32_t entry, std::string& out) {
  int32_t number = table.messageNumber[static_cast<size_t>(entry)];
  if (!facts[static_cast<size_t>(entry)].readable) {
    out.append("<span class=\"unread\">#");
    appendNumber(number, out);
    out.append("</span>");
    return;
  }
  out.append("<a href=\"#");
  appendAnchorOf(number, out);
  out.append("\">#");
  appendNumber(number, out);
  out.append("</a>");
}

// The children of every slot in the lists: a slot the tree build placed
// as a reply goes under the slot of the message it answers, which the
// build placed before it.
std::vector<std::vector<size_t>> listChildren(const MessageTree& tree,
                                              const ThreadTable& table,
                                              std::vector<size_t>& roots) {
  std::vector<std::vector<size_t>> children(tree.size());
  std::vector<int32_t> slotOfEntry(tree.size(), -1);
  for (size_t s = 0; s < tree.size(); ++s) {
    int32_t entry = findMessage(table, tree[s].messageNumber);
    if (entry >= 0) slotOfEntry[static_cast<size_t>(entry)] = static_cast<int32_t>(s);
  }
  for (size_t s = 0; s < tree.size(); ++s) {
    int32_t parentSlot = -1;
    if (tree[s].depth > 0) {
      int32_t parentEntry = findMessage(table, tree[s].parentNumber);
      if (parentEntry >= 0) parentSlot = slotOfEntry[static_cast<size_t>(parentEntry)];
    }
    if (parentSlot >= 0 && static_cast<size_t>(parentSlot) < s) {
      children[static_cast<size_t>(parentSlot)].push_back(s);
    } else {
      roots.push_back(s);
    }
  }
  return children;
}

void appendTreeEntry(const MessageTree& tree, const ThreadTable& table,
                     const std::vector<MessageFacts>& facts, size_t slot, bool marked,
                     std::string& out) {
  int32_t entry = findMessage(table, tree[slot].messageNumber);
  out.append("<li>");
  appendMessageLink(table, facts, entry, out);
  out.append(" <span class=\"from\">");
  appendStoreText(facts[static_cast<size_t>(entry)].sender, out);
  out.append("</span>");
  if (marked) {
    out.append(" <span class=\"deeper\">\u21b3 ");
    appendMessageLink(table, facts, findMessage(table, tree[slot].parentNumber), out);
    out.append("</span>");
  }
}

// The nested lists, walked without recursion: a chain of replies may be
// thousands deep.
void appendTree(const MessageTree& tree, const ThreadTable& table,
                const std::vector<MessageFacts>& facts, PageWriter& page) {
  std::vector<size_t> roots;
  std::vector<std::vector<size_t>> children = listChildren(tree, table, roots);
  std::string& out = page.out();
  out.append(
      "<nav class=\"tree\" aria-labelledby=\"tree\">\n"
      "<h2 id=\"tree\">Message tree</h2>\n<ul>\n");
  // Per open list: the slots still to come in it. Below the deepest list
  // the replies join the list of their parent's level.
  struct Level {
    const std::vector<size_t>* slots;
    size_t next;
  };
  std::vector<Level> levels{{&roots, 0}};
  // Per level beyond the deepest list, the slots still to come, in order.
  std::vector<std::vector<size_t>> flattened;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.slots->size()) {
      levels.pop_back();
      out.append("</ul>\n");
      if (!levels.empty()) out.append("</li>\n");
      continue;
    }
    size_t slot = (*level.slots)[level.next++];
    bool deepest = levels.size() >= static_cast<size_t>(kDeepestTreeList);
    appendTreeEntry(tree, table, facts, slot, false, out);
    if (children[slot].empty()) {
      out.append("</li>\n");
    } else if (!deepest) {
      out.append("\n<ul>\n");
      levels.push_back({&children[slot], 0});
    } else {
      // The whole subtree in order, each entry marked with its parent.
      out.append("</li>\n");
      std::vector<size_t> pending(children[slot].rbegin(), children[slot].rend());
      while (!pending.empty()) {
        size_t below = pending.back();
        pending.pop_back();
        appendTreeEntry(tree, table, facts, below, true, out);
        out.append("</li>\n");
        pending.insert(pending.end(), children[below].rbegin(), children[below].rend());
        page.done();
      }
    }
    page.done();
  }
  out.append("</nav>\n");
  page.done();
}

void appendHeader(const StoreHeader& header, int32_t count, std::string& out) {
  out.append("<h1>");
  appendStoreTextOr(header.subject, "no subject", out);
  out.append("</h1>\n<dl class=\"thread-fields\">\n");
  appendFieldStart("Forum", out);
  appendStoreTextOr(header.forumName, "no forum", out);
  out.append("</dd>\n");
  appendFieldStart("Section", out);
  appendStoreTextOr(header.sectionName, "no section", out);
  out.append("</dd>\n");
  appendFieldStart("Messages", out);
  appendNumber(count, out);
  out.append("</dd>\n</dl>\n");
}

void appendMessageFields(const LentThreadMessage& message, const ThreadTable& table,
                         const std::vector<MessageFacts>& facts, size_t entry,
                         std::string& out) {
  out.append("<dl class=\"fields\">\n");
  appendFieldStart("From", out);
  appendNameAndAddress(message.fromName, message.fromAddress, out);
  out.append("</dd>\n");
  appendFieldStart("To", out);
  appendNameAndAddress(message.toName, message.toAddress, out);
  out.append("</dd>\n");
  appendFieldStart("Date", out);
  appendDateElement(message.posted, true, out);
  out.append("</dd>\n");
  if (message.parentNumber != 0) {
    appendFieldStart("In reply to", out);
    int32_t parent = findMessage(table, message.parentNumber);
    if (parent >= 0) {
      appendMessageLink(table, facts, parent, out);
    } else {
      out.append("#");
      appendNumber(message.parentNumber, out);
      out.append(" <span class=\"absent\">(not in this thread)</span>");
    }
    out.append("</dd>\n");
  }
  const std::vector<int32_t>& replies = facts[entry].replies;
  if (!replies.empty()) {
    appendFieldStart(replies.size() == 1 ? "Reply" : "Replies", out);
    for (size_t r = 0; r < replies.size(); ++r) {
      if (r > 0) out.append(", ");
      appendMessageLink(table, facts, replies[r], out);
    }
    out.append("</dd>\n");
  }
  out.append("</dl>\n");
}

// The thread's earliest and latest real dates.
void noteDate(const StoreTimestamp& stamp, bool& any, CatalogueEntry& entry) {
  if (!isRealDate(stamp)) return;
  if (!any || dateSortKey(stamp) < dateSortKey(entry.firstDate)) entry.firstDate = stamp;
  if (!any || dateSortKey(stamp) > dateSortKey(entry.lastDate)) entry.lastDate = stamp;
  any = true;
}

}  // namespace

CatalogueEntry writeThreadPage(ThreadItem& thread, const PageSettings& settings,
                               PageWriter& page) {
  const StoreHeader& header = thread.header();
  const ThreadTable& table = thread.table();
  std::vector<MessageFacts> facts = gatherFacts(thread);

  CatalogueEntry entry;
  entry.type = ItemType::ForumThread;
  entry.inputName.assign(settings.inputName);
  entry.forum = header.forumName;
  entry.section = header.sectionName;
  entry.subject = header.subject;
  entry.messageCount = table.messageCount;
  if (!facts.empty()) entry.sender = facts.front().sender;

  PageFrame frame;
  frame.root = kRoot;
  appendTitleText(header.subject, "no subject", frame.title);
  frame.kind = "thread";
  appendSectionCrumb(kRoot, header.forumName, header.sectionName, frame.crumbs);
  appendPageStart(frame, page.out());
  appendHeader(header, table.messageCount, page.out());
  page.done();

  MessageTree tree = buildMessageTree(table);
  if (table.messageCount >= 2) appendTree(tree, table, facts, page);

  page.out().append(
      "<section class=\"messages\" aria-labelledby=\"messages\">\n"
      "<h2 id=\"messages\">Messages</h2>\n");
  BodyHtml bodies(ItemType::ForumThread);
  SearchWords words;
  bool anyDate = false;
  for (size_t k = 0; k < static_cast<size_t>(table.messageCount); ++k) {
    size_t j = k;
    if (settings.treeOrder) {
      int32_t found = findMessage(table, tree[k].messageNumber);
      if (found < 0) continue;
      j = static_cast<size_t>(found);
    }
    if (!facts[j].readable) continue;
    const LentThreadMessage* message = thread.messageInPlace(j);
    if (message == nullptr) continue;
    std::string& out = page.out();
    out.append("<article class=\"message\" id=\"");
    appendAnchorOf(message->messageNumber, out);
    out.append("\">\n<h3>#");
    appendNumber(message->messageNumber, out);
    if ((message->flags & kPrivateFlag) != 0) {
      out.append(" <span class=\"private\">private</span>");
    }
    out.append("</h3>\n");
    appendMessageFields(*message, table, facts, j, out);
    words.add(message->fromName);
    words.add(message->fromAddress);
    words.add(message->toName);
    words.add(message->toAddress);
    bodies.append(message->text, out, &words);
    out.append("</article>\n");
    page.done();

    MessageEntry listed;
    appendAnchorOf(message->messageNumber, listed.anchor);
    listed.number = message->messageNumber;
    listed.sender.assign(message->fromName);
    listed.date = message->posted;
    entry.messages.push_back(std::move(listed));
    noteDate(message->posted, anyDate, entry);
  }
  entry.words = words.text();
  page.out().append("</section>\n");
  appendPageEnd(settings.inputName, page.out());
  page.flush();
  return entry;
}

}  // namespace kestron
