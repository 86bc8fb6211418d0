// Message-IDs that name what they identify: the same on every run, the same
// for the same message wherever it was saved (in a thread, in another save
// of that thread, alone), and different for different messages. An ID is
// "<LEFT.HASH@kestron.invalid>", HASH the XXH3 128-bit hash of the fields
// that identify the message, as 32 lower-case hexadecimal digits (the
// hash's canonical, big-endian bytes). The first field says what is
// named (an item type's name); each field goes in behind its length as 8
// bytes, little-endian, so that no byte of a field, a byte 0 included,
// can move a boundary between fields. Numbers are fields of 8 bytes, the
// value sign-extended, little-endian.
//
// A forum message is identified in its forum by its number: a reply's
// record names its parent by number alone, and the reply can name its
// parent's ID, also where the parent was saved in another file, only when
// that ID is made of what the reply knows (the forum, the section, the
// number). So a forum message's ID is "<NUMBER.HASH@...>" with HASH over
// "Forum message", forum, section and number, in a thread and saved alone.
// A thread's own ID, which no message has and which every root of the
// thread names, so that a reader keeps the roots of the thread together
// (across saves too), is "<thread.HASH@...>" over "Forum thread", forum,
// section and subject. Any other item's ID is "<item.HASH@...>" over its
// type's name and its fields and texts (see mail_message.cc).
//
// The hash is not cryptographic: with 128 bits an accidental collision is
// out of reach in any archive, but a store file crafted to collide with
// another is not withstood.
#ifndef KESTRON_MAIL_MESSAGE_IDS_H_
#define KESTRON_MAIL_MESSAGE_IDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

// The hash of one ID, its fields added one at a time (a text may come in
// pieces of its own, each a field).
class IdHash {
 public:
  // `kind` is the first field: what the ID names.
  explicit IdHash(std::string_view kind);
  IdHash(const IdHash&) = default;
  IdHash& operator=(const IdHash&) = default;

  void add(std::string_view field);
  void addNumber(int64_t number);
  // Appends the 32 hexadecimal digits of the fields added so far.
  void appendHex(std::string& out) const;

 private:
  // The hash's running state, which only message_ids.cc knows; plain
  // bytes, so that an IdHash copies as a value.
  static constexpr size_t kStateSize = 640;
  alignas(64) unsigned char state_[kStateSize];
};

// The IDs of the messages of one forum and section, and of its threads.
// A thread's thousands of message IDs differ only in their last field:
// the fields before it are kept as the bytes they go into the hash as,
// and each ID is hashed in one go.
class ForumIds {
 public:
  ForumIds(std::string_view forumName, std::string_view sectionName);
  // Appends the ID of the message numbered `number`.
  void appendMessage(int32_t number, std::string& out) const;
  // Appends the ID of the thread with that subject.
  void appendThread(std::string_view subject, std::string& out) const;

 private:
  std::string messages_;
  std::string threads_;
};

// "<item.HASH@kestron.invalid>" of a single item's fields.
std::string itemMessageId(const IdHash& hash);

}  // namespace kestron

#endif  // KESTRON_MAIL_MESSAGE_IDS_H_
