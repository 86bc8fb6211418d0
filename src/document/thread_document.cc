#include "document/thread_document.h"

#include <cstdint>
#include <span>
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

// The two header lines of every message are built whole in `line` and
// written as one: a thousand messages make two thousand lines, and a line
// written item by item costs a call per item. The bytes are those the
// items give one after the other in a document.
void writeMessageHeaderLine(const ThreadMessageItem& message,
                            int16_t replyCount, bool showDates,
                            std::string& line, TextWriter& document) {
  NumberBuffer number;
  line.clear();
  line.push_back('#');
  line.append(trimmedNumberText(message.messageNumber, number));
  if ((message.flags & kPrivateFlag) != 0) line.append(" [P]");
  if (message.parentNumber != 0) {
    line.append("   Reply to #");
    line.append(trimmedNumberText(message.parentNumber, number));
  }
  if (replyCount > 0) {
    // A number item: its sign position, its digits and a blank.
    line.append("  ");
    line.append(numberText(replyCount, number));
    line.append(replyCount == 1 ? " Reply" : " Replies");
  }
  if (showDates) {
    TimestampTexts stamp = formatTimestamp(message.posted);
    line.append("   ");
    line.append(stamp.date);
    line.append("   ");
    line.append(stamp.time);
  }
  document.textLine(line);
}

void writeAddressLines(const ThreadMessageItem& message, std::string& line,
                       TextWriter& document) {
  line.clear();
  line.append("From: ");
  line.append(message.fromName);
  line.append(", ");
  line.append(message.fromAddress);
  document.textLine(line);
  line.clear();
  line.append("To:   ");
  line.append(message.toName);
  if (!message.toAddress.empty()) {
    line.append(", ");
    line.append(message.toAddress);
  }
  document.textLine(line);
  // The address block ends with an empty line.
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
  std::string line;
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    // The body is filled where the reader holds it.
    std::span<char> text;
    ThreadMessageItem* message = thread.messageInPlace(j, text);
    if (message == nullptr) return;
    writeMessageHeaderLine(*message, table.replyCount[j], settings.showDates,
                           line, document);
    writeAddressLines(*message, line, document);
    bodies.writeLent(text, document);
  }
}

}  // namespace kestron
