// E-mail and forum messages share their first block: date, subject, sender
// and the To list; both documents begin with the subject line, the From
// line and the To lines.
#include <optional>
#include <string>
#include <utility>

#include "document/document_lines.h"
#include "document/single_item_documents.h"
#include "output/text_writer.h"
#include "store/single_items.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"

namespace kestron {
namespace {

// The subject and From lines, then the To lines.
void writeSenderAndTo(TextWriter& document, ItemType type, const MailBlock& block,
                      const RecipientList& to, const DocumentSettings& settings) {
  writeSubjectLine(document, type, block.subject);
  if (settings.showDates) writeDateAndTime(document, block.date);
  document.lineEnd();
  document.text("From: ");
  document.text(block.senderName);
  document.moveToColumn(kAddressColumn);
  document.text(block.senderAddress);
  document.lineEnd();
  writeRecipientLines(document, to, "To:   ");
}

void writeCopyLists(TextWriter& document, const CopyLists& lists) {
  writeRecipientLines(document, lists.cc, "CC:   ");
  writeRecipientLines(document, lists.bc, "BC:   ");
}

}  // namespace

void writeEmailDocument(EmailItem item, const DocumentSettings& settings,
                        TextWriter& document) {
  constexpr ItemType kType = ItemType::EmailMessage;
  writeSenderAndTo(document, kType, item.block, item.to, settings);
  document.lineEnd();
  writeCopyLists(document, item.firstCopies);
  writeCopyLists(document, item.furtherCopies);
  // Each text part is read only when the one before it has been written,
  // and filled where the reader's window holds it.
  std::string storage;
  while (std::optional<std::span<char>> text = item.texts.nextLent(storage)) {
    writeLentBody(*text, kType, settings, document);
  }
  writeMissingNoteLine(item.damage, settings, document);
}

void writeForumMessageDocument(ForumMessageItem item, const DocumentSettings& settings,
                               TextWriter& document) {
  constexpr ItemType kType = ItemType::ForumMessage;
  writeSenderAndTo(document, kType, item.block, item.to, settings);
  document.lineEnd();
  if ((item.flags & kPrivateFlag) != 0) {
    document.text(" [P]");
    document.lineEnd();
  }
  writeBody(std::move(item.text), kType, settings, document);
  writeMissingNoteLine(item.damage, settings, document);
}

}  // namespace kestron
