#include "store/single_items.h"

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

// A CC list and a BC list, each behind its count: one byte each for the
// first lists, 16 bits each for the further ones.
CopyLists readCopyLists(StoreReader& reader, bool wideCounts) {
  auto readCount = [&reader, wideCounts]() -> int {
    return wideCounts ? reader.read16() : reader.readByte();
  };
  CopyLists lists;
  readRecipientList(reader, readCount(), lists.cc);
  readRecipientList(reader, readCount(), lists.bc);
  return lists;
}

bool isTextPart(const MailPart& part) { return part.kind == 0 || part.kind == 5; }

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
  item.block = readMailBlock(reader, item.to);
  int furtherTo = reader.read16();
  readRecipientList(reader, furtherTo, item.to);

  reader.read16();    // not used
  reader.readByte();  // not used
  item.firstCopies = readCopyLists(reader, false);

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
  item.furtherCopies = readCopyLists(reader, true);
  item.texts.begin(std::move(parts), reader.position());
  return item;
}

ForumMessageItem readForumMessage(StoreReader& reader) {
  ForumMessageItem item;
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
  int32_t textLength = reader.read32();
  item.forumName = reader.readCountedString();
  item.text = readMessageBody(reader, textLength);
  return item;
}

DisplayArticleItem readDisplayArticle(StoreReader& reader, const StoreHeader& header) {
  // The article's text stands right behind the header, which gives its
  // length.
  DisplayArticleItem item{header.subject, header.updated, {}, {}};
  std::span<char> text = lendMessageBody(reader, header.textLength, item.text);
  // The text is lent when the read left the storage empty.
  if (item.text.empty()) item.lentText = text;
  return item;
}

EnsStoryItem readEnsStory(StoreReader& reader, const StoreHeader& header) {
  EnsStoryItem item;
  item.subject = header.subject;
  reader.read16();  // not used
  reader.read32();  // not used
  item.storyDate = reader.readTimestamp();
  item.firstString = reader.readCountedString();
  item.secondString = reader.readCountedString();
  reader.read32();  // not used
  int32_t textLength = reader.read32();
  item.text = readMessageBody(reader, textLength);
  return item;
}

}  // namespace kestron
