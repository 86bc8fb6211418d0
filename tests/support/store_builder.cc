#include "store_builder.h"

namespace kestron::testing {

ByteBuilder& ByteBuilder::u8(int value) {
  bytes_.push_back(static_cast<char>(value & 0xFF));
  return *this;
}

// Low byte first; u8 masks each half, so negative values come out in two's complement: -38 gives
// DA FF.
ByteBuilder& ByteBuilder::i16(int value) {
  u8(value);
  return u8(value >> 8);
}

ByteBuilder& ByteBuilder::i32(int64_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    u8(static_cast<int>((value >> shift) & 0xFF));
  }
  return *this;
}

ByteBuilder& ByteBuilder::raw(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

ByteBuilder& ByteBuilder::zeros(size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

ByteBuilder& ByteBuilder::counted(std::string_view text) {
  // Cutting first keeps the length byte equal to the bytes that follow: 300 characters become the
  // byte 255 and 255 characters.
  if (text.size() > 255) text = text.substr(0, 255);
  u8(static_cast<int>(text.size()));
  return raw(text);
}

ByteBuilder& ByteBuilder::timestamp(const std::array<uint8_t, 6>& value) {
  for (uint8_t b : value) u8(b);
  return *this;
}

std::array<uint8_t, 6> stamp(int second, int minute, int hour, int day, int month,
                             int year) {
  return {static_cast<uint8_t>(second), static_cast<uint8_t>(minute),
          static_cast<uint8_t>(hour),   static_cast<uint8_t>(day),
          static_cast<uint8_t>(month),  static_cast<uint8_t>(year - 1970)};
}

void appendHeader(ByteBuilder& out, const Header& header) {
  // The item type lands at offset 9, the update time at 10, the text length at 22 and the first
  // string at 26.
  out.raw("VIS").zeros(4).i16(0).u8(header.itemType);
  out.timestamp(header.updated).zeros(6).i32(header.textLength);
  out.counted(header.subject).counted(header.sectionName);
  out.counted(header.forumName).counted(header.fourth);
}

namespace {

// The count is left to the caller because its width differs: one byte for the To, cc and bc lists,
// two for the further ones.
void appendRecipients(ByteBuilder& out, const std::vector<Recipient>& list) {
  for (const Recipient& r : list) {
    out.counted(r.name).counted(r.address).i32(0);
  }
}

// An override changes only the stated number; the text is still written whole, so a test can make
// the two disagree.
int32_t statedLength(const std::string& text, std::optional<int32_t> override) {
  return override ? *override : static_cast<int32_t>(text.size());
}

// The block e-mail and forum messages share, up to the 16-bit value behind
// the To entries.
template <typename Message>
void appendSharedBlock(ByteBuilder& out, const Message& m) {
  // Works for any type with these member names, which lets Email and ForumMessage share it without
  // a common base.
  out.i16(0).timestamp(m.date).zeros(6);
  out.counted(m.subject).counted(m.senderName).counted(m.senderAddress);
  out.u8(static_cast<int>(m.to.size()));
  appendRecipients(out, m.to);
  out.i16(0);
}

}  // namespace

std::string buildEmail(const Email& email) {
  ByteBuilder out;
  Header header = email.header;
  header.itemType = 1;
  appendHeader(out, header);
  appendSharedBlock(out, email);
  out.i16(static_cast<int>(email.furtherTo.size()));
  appendRecipients(out, email.furtherTo);
  out.i16(0).u8(0);
  out.u8(static_cast<int>(email.cc.size()));
  appendRecipients(out, email.cc);
  out.u8(static_cast<int>(email.bc.size()));
  appendRecipients(out, email.bc);
  out.counted("").i32(0).u8(0).zeros(6).zeros(6).counted("");
  out.u8(static_cast<int>(email.parts.size()));
  for (const MailPart& part : email.parts) {
    // Each part entry takes 13 bytes and holds only the size and kind; the texts follow at the end
    // of the file in the same order.
    out.u8(0).i32(statedLength(part.text, part.sizeOverride));
    out.counted("").counted("").u8(part.kind).i32(0).counted("");
  }
  out.u8(0);
  out.i16(static_cast<int>(email.furtherCc.size()));
  appendRecipients(out, email.furtherCc);
  out.i16(static_cast<int>(email.furtherBc.size()));
  appendRecipients(out, email.furtherBc);
  for (const MailPart& part : email.parts) {
    // A part of another kind keeps its entry and stated size but adds no text bytes.
    if (part.kind == 0 || part.kind == 5) out.raw(part.text);
  }
  return out.bytes();
}

std::string buildForumMessage(const ForumMessage& message) {
  ByteBuilder out;
  Header header = message.header;
  header.itemType = 2;
  appendHeader(out, header);
  appendSharedBlock(out, message);
  out.i16(0).i32(message.messageNumber).i32(message.parentNumber);
  out.zeros(8).u8(0).u8(0);
  out.counted(message.sectionName).counted("").u8(message.flags).i32(0);
  out.i32(statedLength(message.text, message.textLengthOverride));
  out.counted(message.forumName).raw(message.text);
  return out.bytes();
}

std::string buildDisplayArticle(const DisplayArticle& article) {
  ByteBuilder out;
  Header header = article.header;
  header.itemType = 5;
  // Replaces whatever text length the caller set in the header.
  header.textLength = statedLength(article.text, article.textLengthOverride);
  appendHeader(out, header);
  out.raw(article.text);
  return out.bytes();
}

std::string buildEnsStory(const EnsStory& story) {
  ByteBuilder out;
  Header header = story.header;
  header.itemType = 6;
  appendHeader(out, header);
  out.i16(0).i32(0).timestamp(story.date);
  out.counted(story.firstString).counted(story.secondString).i32(0);
  out.i32(statedLength(story.text, story.textLengthOverride));
  out.raw(story.text);
  return out.bytes();
}

void appendThreadRecord(ByteBuilder& out, const ThreadMessage& m) {
  int headerLength = 36 + static_cast<int>(m.fromName.size() + m.fromAddress.size() +
                                           m.toName.size() + m.toAddress.size());
  if (m.headerLengthOverride) headerLength = *m.headerLengthOverride;
  out.i16(headerLength).i32(m.number).i32(m.parent).zeros(8).u8(0);
  out.timestamp(m.posted).zeros(6);
  out.counted(m.fromName).counted(m.fromAddress);
  out.counted(m.toName).counted(m.toAddress).u8(m.flags);
  int textLength =
      m.textLengthOverride ? *m.textLengthOverride : static_cast<int>(m.text.size());
  out.i16(textLength).raw(m.text);
}

std::string buildThread(const Thread& thread) {
  ByteBuilder out;
  Header header = thread.header;
  header.itemType = 3;
  appendHeader(out, header);
  out.i16(static_cast<int>(thread.preamble.size())).raw(thread.preamble);
  for (const ThreadMessage& m : thread.messages) appendThreadRecord(out, m);
  return out.bytes();
}

}  // namespace kestron::testing
