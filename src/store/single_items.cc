#include "store/single_items.h"

#include <algorithm>
#include <utility>

#include "store/message_body.h"
#include "store/store_header.h"

namespace kestron {
namespace {

// Date, subject, sender and the first To list with the 16-bit value behind
// it: e-mail and forum messages share this much.
MailBlock readMailBlock(StoreReader& reader, RecipientList& to) {
  MailBlock block;
  reader.read16();  // not used
  block.date = reader.readTimestamp();
  reader.skip(6);  // not used
  block.subject = reader.readCountedString();
  block.senderName = reader.readCountedString();
  block.senderAddress = reader.readCountedString();
  int toCount = reader.readByte();
  readRecipientList(reader, toCount, to);
  reader.read16();  // not used
  return block;
}

// The first CC and BC lists, each behind a count of one byte (the further
// ones have 16-bit counts).
CopyLists readCopyLists(StoreReader& reader) {
  CopyLists lists;
  readRecipientList(reader, reader.readByte(), lists.cc);
  readRecipientList(reader, reader.readByte(), lists.bc);
  return lists;
}

bool isTextPart(const MailPart& part) { return part.kind == 0 || part.kind == 5; }

// The file ended inside the common header: noted before the item's own
// fields are read.
ItemDamage damageBefore(const StoreReader& reader) {
  ItemDamage damage;
  if (reader.endMet()) damage.first.note(DamageSign::HeaderCut, reader.size());
  return damage;
}

// A 16-bit count read at the reader's position, noted when below zero.
int readCount16(StoreReader& reader, ItemDamage& damage) {
  const int64_t at = reader.position();
  int count = reader.read16();
  if (count < 0) damage.first.note(DamageSign::CountNegative, at);
  return count;
}

// The fields up to a text read, and a text of `length` bytes (stated at
// `lengthAt`) at the reader's position: the fields cut, the length below
// zero, or the text running past the file's end.
void noteTextDamage(const StoreReader& reader, int64_t length, int64_t lengthAt,
                    ItemDamage& damage) {
  if (reader.endMet()) damage.first.note(DamageSign::FieldsCut, reader.size());
  if (length < 0) damage.first.note(DamageSign::TextLengthNegative, lengthAt);
  const int64_t present = reader.size() - reader.position();
  if (length > present) {
    damage.first.note(DamageSign::TextCut, reader.size());
    damage.missingBytes = length - std::max<int64_t>(present, 0);
  }
}

}  // namespace

void MailTexts::begin(std::vector<MailPart> parts, int64_t textsStart) {
  parts_ = std::move(parts);
  nextPart_ = 0;
  position_ = textsStart;
}

size_t MailTexts::textPartCount() const {
  size_t count = 0;
  for (const MailPart& part : parts_) count += isTextPart(part) ? 1 : 0;
  return count;
}

std::optional<std::string> MailTexts::next() {
  while (nextPart_ < parts_.size() && !isTextPart(parts_[nextPart_])) {
    ++nextPart_;
  }
  if (nextPart_ == parts_.size()) return std::nullopt;
  reader_->seek(position_);
  std::string body = readMessageBody(*reader_, parts_[nextPart_++].size);
  position_ = reader_->position();
  return body;
}

std::optional<std::span<char>> MailTexts::nextLent(std::string& storage) {
  while (nextPart_ < parts_.size() && !isTextPart(parts_[nextPart_])) {
    ++nextPart_;
  }
  if (nextPart_ == parts_.size()) return std::nullopt;
  reader_->seek(position_);
  std::span<char> body = lendMessageBody(*reader_, parts_[nextPart_++].size, storage);
  position_ = reader_->position();
  return body;
}

EmailItem readEmail(StoreReader& reader) {
  EmailItem item(reader);
  item.damage = damageBefore(reader);
  item.block = readMailBlock(reader, item.to);
  int furtherTo = readCount16(reader, item.damage);
  readRecipientList(reader, furtherTo, item.to);

  reader.read16();    // not used
  reader.readByte();  // not used
  item.firstCopies = readCopyLists(reader);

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
    const int64_t sizeAt = reader.position();
    int32_t size = reader.read32();
    if (size < 0) item.damage.first.note(DamageSign::PartSizeNegative, sizeAt);
    reader.readCountedString();  // not used
    reader.readCountedString();  // not used
    uint8_t kind = reader.readByte();
    reader.read32();             // not used
    reader.readCountedString();  // not used
    parts.push_back({size, kind});
  }
  reader.readByte();  // not used
  readRecipientList(reader, readCount16(reader, item.damage), item.furtherCopies.cc);
  readRecipientList(reader, readCount16(reader, item.damage), item.furtherCopies.bc);
  int64_t texts = 0;
  for (const MailPart& part : parts) {
    if (isTextPart(part)) texts += std::max<int32_t>(part.size, 0);
  }
  noteTextDamage(reader, texts, reader.position(), item.damage);
  item.texts.begin(std::move(parts), reader.position());
  return item;
}

ForumMessageItem readForumMessage(StoreReader& reader) {
  ForumMessageItem item;
  item.damage = damageBefore(reader);
  item.block = readMailBlock(reader, item.to);
  reader.read16();  // not used
  item.messageNumber = reader.read32();
  item.parentNumber = reader.read32();
  reader.skip(8);  // not used
  reader.readByte();
  reader.readByte();
  item.sectionName = reader.readCountedString();
  reader.readCountedString();  // not used
  item.flags = reader.readByte();
  reader.read32();  // not used
  const int64_t lengthAt = reader.position();
  int32_t textLength = reader.read32();
  item.forumName = reader.readCountedString();
  noteTextDamage(reader, textLength, lengthAt, item.damage);
  item.text = readMessageBody(reader, textLength);
  return item;
}

DisplayArticleItem readDisplayArticle(StoreReader& reader, const StoreHeader& header) {
  // The article's text stands right behind the header, which gives its
  // length.
  DisplayArticleItem item{header.subject, header.updated, {}, {}, damageBefore(reader)};
  noteTextDamage(reader, header.textLength, kDisplayTextLengthAt, item.damage);
  std::span<char> text = lendMessageBody(reader, header.textLength, item.text);
  // The text is lent when the read left the storage empty.
  if (item.text.empty()) item.lentText = text;
  return item;
}

EnsStoryItem readEnsStory(StoreReader& reader, const StoreHeader& header) {
  EnsStoryItem item;
  item.damage = damageBefore(reader);
  item.subject = header.subject;
  reader.read16();  // not used
  reader.read32();  // not used
  item.storyDate = reader.readTimestamp();
  item.firstString = reader.readCountedString();
  item.secondString = reader.readCountedString();
  reader.read32();  // not used
  const int64_t lengthAt = reader.position();
  int32_t textLength = reader.read32();
  noteTextDamage(reader, textLength, lengthAt, item.damage);
  item.text = readMessageBody(reader, textLength);
  return item;
}

}  // namespace kestron
