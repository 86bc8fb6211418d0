// A small, readable builder of store files for tests, fuzz seeds and the
// shipped samples. ByteBuilder appends the field kinds of a store file
// (little-endian integers, counted strings, timestamps); the item builders
// lay out a whole file of each item type from named fields, so a test says
// what the file holds instead of carrying bytes nobody can read.
#ifndef KESTRON_TESTS_SUPPORT_STORE_BUILDER_H_
#define KESTRON_TESTS_SUPPORT_STORE_BUILDER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestron::testing {

class ByteBuilder {
 public:
  ByteBuilder& u8(int value);
  ByteBuilder& i16(int value);
  ByteBuilder& i32(int64_t value);
  ByteBuilder& raw(std::string_view bytes);
  ByteBuilder& zeros(size_t count);
  // One length byte, then the text (at most 255 bytes are kept).
  ByteBuilder& counted(std::string_view text);
  ByteBuilder& timestamp(const std::array<uint8_t, 6>& stamp);
  size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// second, minute, hour, day, month, year (full year, 1970 to 2225).
std::array<uint8_t, 6> stamp(int second, int minute, int hour, int day, int month,
                             int year);

struct Header {
  uint8_t itemType = 1;
  std::array<uint8_t, 6> updated = stamp(0, 0, 12, 1, 1, 1996);
  int32_t textLength = 0;
  std::string subject;
  std::string sectionName;
  std::string forumName;
  std::string fourth;
};
void appendHeader(ByteBuilder& out, const Header& header);

struct Recipient {
  std::string name;
  std::string address;
};

struct MailPart {
  uint8_t kind = 0;  // 0 and 5 are written
  std::string text;
  std::optional<int32_t> sizeOverride;  // a stated size other than text's
};

struct Email {
  Header header;  // itemType is forced to 1
  std::array<uint8_t, 6> date = stamp(0, 0, 9, 2, 3, 1996);
  std::string subject;
  std::string senderName;
  std::string senderAddress;
  std::vector<Recipient> to;
  std::vector<Recipient> furtherTo;
  std::vector<Recipient> cc;
  std::vector<Recipient> bc;
  std::vector<MailPart> parts;
  std::vector<Recipient> furtherCc;
  std::vector<Recipient> furtherBc;
};
std::string buildEmail(const Email& email);

struct ForumMessage {
  Header header;  // itemType is forced to 2
  std::array<uint8_t, 6> date = stamp(0, 0, 9, 2, 3, 1996);
  std::string subject;
  std::string senderName;
  std::string senderAddress;
  std::vector<Recipient> to;
  int32_t messageNumber = 1;
  int32_t parentNumber = 0;
  std::string sectionName;
  uint8_t flags = 0;  // 4: private
  std::string forumName;
  std::string text;
  std::optional<int32_t> textLengthOverride;
};
std::string buildForumMessage(const ForumMessage& message);

struct DisplayArticle {
  Header header;  // itemType forced to 5; textLength defaults to text size
  std::string text;
  std::optional<int32_t> textLengthOverride;
};
std::string buildDisplayArticle(const DisplayArticle& article);

struct EnsStory {
  Header header;  // itemType is forced to 6
  std::array<uint8_t, 6> date = stamp(0, 30, 8, 4, 3, 1996);
  std::string firstString;
  std::string secondString;
  std::string text;
  std::optional<int32_t> textLengthOverride;
};
std::string buildEnsStory(const EnsStory& story);

struct ThreadMessage {
  int32_t number = 0;
  int32_t parent = 0;
  std::array<uint8_t, 6> posted = stamp(0, 15, 10, 5, 3, 1996);
  std::string fromName;
  std::string fromAddress;
  std::string toName;
  std::string toAddress;
  uint8_t flags = 0;  // 4: private
  std::string text;
  std::optional<int16_t> headerLengthOverride;
  std::optional<int16_t> textLengthOverride;
};
// One thread record as it stands in the file.
void appendThreadRecord(ByteBuilder& out, const ThreadMessage& message);

struct Thread {
  Header header;  // itemType is forced to 3
  std::string preamble;
  std::vector<ThreadMessage> messages;
};
std::string buildThread(const Thread& thread);

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_STORE_BUILDER_H_
