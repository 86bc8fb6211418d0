#include "thread/thread_document.h"

#include <string>

#include "index/index_record.h"
#include "store/item_type.h"
#include "store/store_timestamp.h"
#include "text/message_text.h"
#include "thread/message_tree.h"
#include "thread/thread_table.h"

namespace kestron {
namespace {

// The fields of one thread record that its message shows.
struct ThreadMessageFields {
  int32_t messageNumber = 0;
  int32_t parentNumber = 0;
  StoreTimestamp posted{};
  std::string fromName;
  std::string fromAddress;
  std::string toName;
  std::string toAddress;
  uint8_t flags = 0;
  int16_t textLength = 0;
};

constexpr uint8_t kPrivateFlag = 4;

void reportTooManyMessages(DocumentContext& context) {
  context.console.text(
      "**ERROR** Thread has more than 3000 messages -- cannot process ");
  context.console.text(context.options.inputName);
  context.console.lineEnd();
}

void writeIndexLine(DocumentContext& context, int32_t messageCount) {
  IndexRecord record;
  record.inputName = context.options.inputName;
  record.typeName = itemTypeName(ItemType::ForumThread);
  record.text1 = context.header.forumName;
  record.text2 = context.header.sectionName;
  record.text3 = context.header.subject;
  record.threadCount = messageCount;
  writeIndexRecord(*context.index, record);
}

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

// Reads the record at the reader's position up to its text; nothing when
// not even its first length can be read any more.
bool readMessageFields(StoreReader& reader, ThreadMessageFields& fields) {
  reader.read16();  // the header length; the fields are read in sequence
  if (reader.atEnd()) return false;
  fields.messageNumber = reader.read32();
  fields.parentNumber = reader.read32();
  reader.skip(8);
  reader.skip(1);
  fields.posted = reader.readTimestamp();
  reader.skip(6);
  fields.fromName = reader.readCountedString();
  fields.fromAddress = reader.readCountedString();
  fields.toName = reader.readCountedString();
  fields.toAddress = reader.readCountedString();
  fields.flags = reader.readByte();
  fields.textLength = reader.read16();
  return true;
}

void writeMessageHeaderLine(const ThreadMessageFields& fields,
                            int16_t replyCount, bool showDates,
                            TextWriter& document) {
  document.text("#");
  document.text(trimmedNumberText(fields.messageNumber));
  if ((fields.flags & kPrivateFlag) != 0) document.text(" [P]");
  if (fields.parentNumber != 0) {
    document.text("   Reply to #");
    document.text(trimmedNumberText(fields.parentNumber));
  }
  if (replyCount > 0) {
    document.text("  ");
    document.number(replyCount);
    document.text(replyCount == 1 ? "Reply" : "Replies");
  }
  if (showDates) {
    TimestampTexts stamp = formatTimestamp(fields.posted);
    document.text("   ");
    document.text(stamp.date);
    document.text("   ");
    document.text(stamp.time);
  }
  document.lineEnd();
}

void writeAddressLines(const ThreadMessageFields& fields,
                       TextWriter& document) {
  document.templateLine("&&, &",
                        {"From: ", fields.fromName, fields.fromAddress});
  document.text("To:   ");
  document.text(fields.toName);
  if (!fields.toAddress.empty()) {
    document.text(", ");
    document.text(fields.toAddress);
  }
  document.text("\r\n");
  document.lineEnd();
}

// Writes every message in the table's order; a record whose first length
// can no longer be read ends the document there.
void writeMessages(DocumentContext& context, const ThreadTable& table,
                   TextWriter& document) {
  const ConversionOptions& options = context.options;
  TextSettings settings{ItemType::ForumThread, options.textWidth,
                        options.tabWidth};
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    context.reader.seek(table.recordPosition[j]);
    ThreadMessageFields fields;
    if (!readMessageFields(context.reader, fields)) return;
    writeMessageHeaderLine(fields, table.replyCount[j], options.showDates,
                           document);
    writeAddressLines(fields, document);
    writeMessageText(context.reader, fields.textLength, settings, document);
  }
}

}  // namespace

DocumentResult writeThreadDocument(DocumentContext& context) {
  const ConversionOptions& options = context.options;
  ThreadScan scan =
      buildThreadTable(context.reader, context.fileLength, options.indexOnly);
  if (scan.tooManyMessages) {
    reportTooManyMessages(context);
    return {false, 0};
  }
  ThreadTable& table = scan.table;
  TextWriter* document = nullptr;
  if (!options.indexOnly) {
    document = openDocument(context);
    if (document == nullptr) return {false, 0};
  }
  if (context.index != nullptr) writeIndexLine(context, table.messageCount);
  if (options.indexOnly) return {true, table.messageCount};

  context.console.text("Total messages:");
  context.console.number(table.messageCount);
  context.console.lineEnd();
  writeHeaderLines(context.header, table.messageCount, *document);
  if ((options.showTree || options.treeOrder) && table.messageCount >= 2) {
    writeMessageTree(table, *document, options.treeOrder);
  }
  writeMessages(context, table, *document);
  return {true, table.messageCount};
}

}  // namespace kestron
