// E-mail and forum messages share their first block: date, subject, sender
// and the To list; both documents begin with the subject line, the From
// line and the To lines.
#include <vector>

#include "index/index_record.h"
#include "store/document_lines.h"
#include "store/recipient_list.h"
#include "store/single_item_documents.h"
#include "text/message_text.h"

namespace kestron {
namespace {

constexpr int kAddressColumn = 30;

struct SharedBlock {
  StoreTimestamp date{};
  std::string subject;
  std::string senderName;
  std::string senderAddress;
};

SharedBlock readSharedBlock(StoreReader& reader) {
  SharedBlock block;
  reader.read16();  // not used
  block.date = reader.readTimestamp();
  reader.skip(6);  // not used
  block.subject = reader.readCountedString();
  block.senderName = reader.readCountedString();
  block.senderAddress = reader.readCountedString();
  return block;
}

// Reads the shared block and creates the document, unless the run is
// index-only; false when the document cannot be created.
bool beginMailDocument(DocumentContext& context, SharedBlock& block,
                       TextWriter*& document) {
  block = readSharedBlock(context.reader);
  if (context.options.indexOnly) return true;
  document = openDocument(context);
  return document != nullptr;
}

// The subject and From lines, then the first To list and the 16-bit value
// behind it. `document` is null in index-only runs.
void writeSenderAndTo(DocumentContext& context, const SharedBlock& block,
                      TextWriter* document, std::string& linePrefix) {
  if (document) {
    writeSubjectLine(*document, context.header.itemType, block.subject);
    if (context.options.showDates) writeDateAndTime(*document, block.date);
    document->lineEnd();
    document->text("From: ");
    document->text(block.senderName);
    document->moveToColumn(kAddressColumn);
    document->text(block.senderAddress);
    document->lineEnd();
  }
  int toCount = context.reader.readByte();
  linePrefix = "To:   ";
  readRecipientList(context.reader, toCount, document, linePrefix);
  context.reader.read16();  // not used
}

TextSettings textSettings(const DocumentContext& context) {
  return {context.header.itemType, context.options.textWidth,
          context.options.tabWidth};
}

struct MailPart {
  int32_t size;
  uint8_t kind;
};

// A CC list and a BC list, each behind its count: one byte each for the
// first lists, 16 bits each for the further ones.
void readCopyLists(StoreReader& reader, bool wideCounts, TextWriter* document,
                   std::string& linePrefix) {
  auto readCount = [&reader, wideCounts]() -> int {
    return wideCounts ? reader.read16() : reader.readByte();
  };
  linePrefix = "CC:   ";
  readRecipientList(reader, readCount(), document, linePrefix);
  linePrefix = "BC:   ";
  readRecipientList(reader, readCount(), document, linePrefix);
}

}  // namespace

DocumentResult writeEmailDocument(DocumentContext& context) {
  const ConversionOptions& options = context.options;
  StoreReader& reader = context.reader;
  if (options.indexOnly && !context.index) return {true, 1};
  SharedBlock block;
  TextWriter* document = nullptr;
  if (!beginMailDocument(context, block, document)) return {false, 0};
  if (context.index) {
    writeIndexRecord(*context.index,
                     {options.inputName, itemTypeName(context.header.itemType),
                      context.header.sectionName, context.header.forumName,
                      block.subject, std::nullopt});
  }
  if (!document) return {true, 1};

  std::string linePrefix;
  writeSenderAndTo(context, block, document, linePrefix);
  int furtherTo = reader.read16();
  readRecipientList(reader, furtherTo, document, linePrefix);
  document->lineEnd();

  reader.read16();    // not used
  reader.readByte();  // not used
  readCopyLists(reader, false, document, linePrefix);

  reader.readCountedString();  // not used
  reader.read32();             // not used
  reader.readByte();           // not used
  reader.skip(12);             // two 6-byte fields, not used
  reader.readCountedString();  // not used
  int partCount = reader.readByte();
  std::vector<MailPart> parts;
  parts.reserve(static_cast<size_t>(partCount));
  for (int i = 0; i < partCount; ++i) {
    reader.readByte();  // not used
    int32_t size = reader.read32();
    reader.readCountedString();  // not used
    reader.readCountedString();  // not used
    uint8_t kind = reader.readByte();
    reader.read32();             // not used
    reader.readCountedString();  // not used
    parts.push_back({size, kind});
  }
  reader.readByte();  // not used
  readCopyLists(reader, true, document, linePrefix);

  for (const MailPart& part : parts) {
    if (part.kind == 0 || part.kind == 5) {
      writeMessageText(reader, part.size, textSettings(context), *document);
    }
  }
  return {true, 1};
}

DocumentResult writeForumMessageDocument(DocumentContext& context) {
  const ConversionOptions& options = context.options;
  StoreReader& reader = context.reader;
  if (options.indexOnly && !context.index) return {true, 1};
  SharedBlock block;
  TextWriter* document = nullptr;
  if (!beginMailDocument(context, block, document)) return {false, 0};
  std::string linePrefix;
  writeSenderAndTo(context, block, document, linePrefix);
  if (document) document->lineEnd();

  reader.read16();  // not used
  reader.read32();  // the message number, not used here
  reader.read32();  // the replied-to number, not used here
  reader.skip(8);   // not used
  reader.readByte();
  reader.readByte();
  std::string sectionName = reader.readCountedString();
  reader.readCountedString();  // not used
  uint8_t flags = reader.readByte();
  if (document && (flags & 4) != 0) {
    document->text(" [P]");
    document->lineEnd();
  }
  reader.read32();  // not used
  int32_t textLength = reader.read32();
  std::string forumName = reader.readCountedString();
  if (context.index) {
    writeIndexRecord(*context.index,
                     {options.inputName, itemTypeName(context.header.itemType),
                      forumName, sectionName, block.subject, std::nullopt});
  }
  if (!document) return {true, 1};
  writeMessageText(reader, textLength, textSettings(context), *document);
  return {true, 1};
}

}  // namespace kestron
