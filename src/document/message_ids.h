// Message-IDs that are the same on every run for the same input and differ
// between the items and threads of an archive. A thread's key is a 64-bit
// FNV-1a hash of its forum name, section name, subject and lowest message
// number; each of its messages is "<NUMBER.KEY@kestron.invalid>", and the
// thread itself is "<thread.KEY@kestron.invalid>", an ID no message has,
// which every root of the thread names as its ancestor, so that a reader
// keeps the thread's roots together as one thread. A single item's key
// hashes its type, dates, subject, sender, recipients, forum and section.
#ifndef KESTRON_DOCUMENT_MESSAGE_IDS_H_
#define KESTRON_DOCUMENT_MESSAGE_IDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

// A running FNV-1a hash over fields; each field is followed by a byte 0 so
// that moving bytes from one field to the next changes the hash.
class IdHash {
 public:
  void add(std::string_view field);
  void add(int64_t number);
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ULL;
};

// The IDs of one thread's messages, which share everything but the number.
class ThreadIds {
 public:
  explicit ThreadIds(uint64_t threadKey);
  // Append the ID of a message, or the thread's own.
  void appendMessage(int32_t messageNumber, std::string& out) const;
  void appendThread(std::string& out) const;

 private:
  std::string suffix_;  // ".KEY@kestron.invalid>"
};

std::string itemMessageId(uint64_t itemKey);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_MESSAGE_IDS_H_
