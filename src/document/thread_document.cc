#include "document/thread_document.h"

#include <string>

#include "document/document_settings.h"
#include "output/text_writer.h"
#include "store/item_type.h"
#include "store/store_header.h"
#include "store/store_timestamp.h"
#include "store/thread_item.h"
#include "text/message_text.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

void writeHeaderLines(const StoreHeader& header, int32_t messageCount,
                      TextWriter& document) {
  std::string countText = trimmedNumberText(messageCount);
  document.text(header.forumName);
  document.text(" Forum   ");
  document.text("Section: ");
  document.text(header.sectionName);
  document.lineEnd();
  document.text("Subject: ");
  document.text(header.subject);
  document.text("   Total messages: ");
  document.text(countText);
  document.lineEnd();
  document.text(std::string(header.subject.size() + countText.size() + 28,
                            '='));
  document.text("\r\n");
  document.lineEnd();
}

void writeMessageHeaderLine(const ThreadMessageItem& message,
                            int16_t replyCount, bool showDates,
                            TextWriter& document) {
  document.text("#");
  document.text(trimmedNumberText(message.messageNumber));
  if ((message.flags & kPrivateFlag) != 0) document.text(" [P]");
  if (message.parentNumber != 0) {
    document.text("   Reply to #");
    document.text(trimmedNumberText(message.parentNumber));
  }
  if (replyCount > 0) {
    document.text("  ");
    document.number(replyCount);
    document.text(replyCount == 1 ? "Reply" : "Replies");
  }
  if (showDates) {
    TimestampTexts stamp = formatTimestamp(message.posted);
    document.text("   ");
    document.text(stamp.date);
    document.text("   ");
    document.text(stamp.time);
  }
  document.lineEnd();
}

void writeAddressLines(const ThreadMessageItem& message,
                       TextWriter& document) {
  document.templateLine("&&, &",
                        {"From: ", message.fromName, message.fromAddress});
  document.text("To:   ");
  document.text(message.toName);
  if (!message.toAddress.empty()) {
    document.text(", ");
    document.text(message.toAddress);
  }
  document.text("\r\n");
  document.lineEnd();
}

}  // namespace

void writeThreadDocument(ThreadItem& thread, const DocumentSettings& settings,
                         TextWriter& document) {
  ThreadTable& table = thread.table();
  writeHeaderLines(thread.header(), table.messageCount, document);
  if ((settings.showTree || settings.treeOrder) && table.messageCount >= 2) {
    writeMessageTree(table, document, settings.treeOrder);
  }
  MessageTextWriter bodies(
      {ItemType::ForumThread, settings.textWidth, settings.tabWidth});
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    ThreadMessageItem* message = thread.message(j);
    if (message == nullptr) return;
    writeMessageHeaderLine(*message, table.replyCount[j], settings.showDates,
                           document);
    writeAddressLines(*message, document);
    bodies.write(message->text, document);
  }
}

}  // namespace kestron
