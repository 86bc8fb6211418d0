// One record of a forum thread, read in place: a view that decodes the
// record's fields from the file's bytes where the reader's window holds
// them, so that the thread scan and the message reader take every field
// from the same offsets. A record holds, from its first byte on:
//
//   0   header length   signed 16-bit: the bytes up to the text length
//   2   message number  signed 32-bit
//   6   parent number   signed 32-bit, 0 for none
//   10  9 bytes not used
//   19  posting time    StoreTimestamp
//   25  6 bytes not used
//   31  from name, from address, to name, to address: counted strings
//   ..  flags           1 byte, 4 = private
//   ..  text length     signed 16-bit, then the text
//
// The record tells where its text length stands twice: at the header
// length, where the scan looks for it to step to the next record, and
// right behind the flags, where the reader finds the text it shows. In a
// sound record (header length 36 plus the four strings' lengths) the two
// are one place; the view gives both, and tells whether they differ, which
// a sound record never does.
//
// It also tells the signs that a record cannot be sound (store_damage.h):
// the thread scan checks every record it walks, and recovery looks with
// the same rules for the next record that is sound.
//
// Bytes past the file's end read as zeros, and a string the end cuts keeps
// the bytes present, as StoreReader's field reads give them. A view made
// over the bytes the window holds may end before the file does: holds()
// says whether the bytes up to a field are decided, and a view made with
// at() has the window hold them. Nothing is copied; the strings are views
// of the window's bytes, valid while no window is loaded.
#ifndef KESTRON_STORE_THREAD_RECORD_H_
#define KESTRON_STORE_THREAD_RECORD_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/byte_order.h"
#include "store/store_damage.h"
#include "store/store_reader.h"

namespace kestron {

// The fields of one thread record that its message shows, and its text:
// `Text` holds a string, `Body` the text.
template <typename Text, typename Body>
struct BasicThreadMessage {
  int32_t messageNumber = 0;
  int32_t parentNumber = 0;
  StoreTimestamp posted{};
  Text fromName;
  Text fromAddress;
  Text toName;
  Text toAddress;
  uint8_t flags = 0;
  Body text;
};

// A message with copies of its strings and text.
using ThreadMessageItem = BasicThreadMessage<std::string, std::string>;

// The same message with its strings and its text lent, not copied: from
// the reader's window where it holds the record, else from a copy.
using LentThreadMessage = BasicThreadMessage<std::string_view, std::span<char>>;

// Where a record's text stands by its fields: the text length right
// behind the flags (the reader's reading), from the record's first byte.
struct RecordText {
  // The offset of the text length: the header length a sound record
  // states.
  int64_t lengthAt = 0;
  // The length stated there.
  int16_t length = 0;
  int64_t at() const { return lengthAt + 2; }
};

class ThreadRecord {
 public:
  // Offsets of the fixed fields from the record's first byte.
  static constexpr int64_t kMessageNumberAt = 2;
  static constexpr int64_t kParentNumberAt = 6;
  static constexpr int64_t kPostedAt = 19;
  static constexpr int64_t kFirstStringAt = 31;
  // The header length, the message number and the parent number.
  static constexpr int64_t kHeadBytes = 10;
  // The most bytes the fields up to the text can take: the fixed part,
  // four strings of 255 bytes, the flags and the text length.
  static constexpr int64_t kLongestFields = kFirstStringAt + 4 * 256 + 1 + 2;
  // The header lengths a sound record can state: the fixed part, the four
  // length bytes and the flags, with strings of 0 up to 255 bytes each.
  static constexpr int16_t kShortestHeader = kFirstStringAt + 4 + 1;
  static constexpr int16_t kLongestHeader = kShortestHeader + 4 * 255;

  // The record whose first bytes are `bytes` (a window's, from the
  // record's first byte on) in a file that has `inFile` bytes from there
  // on. A record said to start past the file's end (`inFile` below 0) has
  // no bytes.
  ThreadRecord(std::span<const uint8_t> bytes, int64_t inFile)
      : bytes_(bytes.data()),
        inFile_(inFile),
        held_(std::min(static_cast<int64_t>(bytes.size()), inFile)) {}

  // The record at `position` as the reader's window holds it; loads
  // nothing.
  static ThreadRecord inWindow(const StoreReader& reader, int64_t position) {
    return ThreadRecord(reader.heldAt(position), reader.size() - position);
  }
  // The same with the window made to hold the record's first `length`
  // bytes, or all the file has of them (StoreReader::bytesAt): the view
  // then decides them. Where a read failed before them (the reader
  // remembers it), the bytes it did not bring read as zeros, as the field
  // reads give them.
  static ThreadRecord at(StoreReader& reader, int64_t position, int64_t length) {
    std::span<const uint8_t> bytes = reader.bytesAt(position, length);
    int64_t inFile = reader.size() - position;
    if (static_cast<int64_t>(bytes.size()) < std::min(length, inFile)) {
      inFile = static_cast<int64_t>(bytes.size());
    }
    return ThreadRecord(bytes, inFile);
  }

  // False when not even the header length lies whole in the file: there
  // is no record here.
  bool exists() const { return inFile_ >= 2; }
  // Whether the view decides the record's first `end` bytes: it holds
  // them, or the file ends among them.
  bool holds(int64_t end) const { return end <= held_ || held_ == inFile_; }

  int16_t headerLength() const { return value16(0); }
  // The three fields the scan takes first, in one step.
  struct Head {
    int16_t headerLength;
    int32_t messageNumber;
    int32_t parentNumber;
  };
  Head head() const {
    if (kHeadBytes <= held_) {
      return {littleEndian16(bytes_), littleEndian32(bytes_ + kMessageNumberAt),
              littleEndian32(bytes_ + kParentNumberAt)};
    }
    return {headerLength(), messageNumber(), parentNumber()};
  }
  int32_t messageNumber() const { return value32(kMessageNumberAt); }
  int32_t parentNumber() const { return value32(kParentNumberAt); }
  StoreTimestamp posted() const {
    StoreTimestamp stamp{};
    if (kPostedAt + 6 <= held_) {
      std::memcpy(stamp.data(), bytes_ + kPostedAt, stamp.size());
    } else {
      for (size_t i = 0; i < stamp.size(); ++i) stamp[i] = byteAt(kPostedAt + i);
    }
    return stamp;
  }

  // The text length where the header length puts it (the scan's reading),
  // for a header length of 0 or more; the text would follow it.
  int16_t textLengthAtHeaderEnd() const { return textLengthAtHeaderEnd(head()); }
  // The same for the head already taken.
  int16_t textLengthAtHeaderEnd(const Head& head) const {
    return value16(head.headerLength);
  }

  // Decodes every field before the text into `message`, its strings
  // viewing the held bytes (its text is left as it is), walking the
  // strings to the flags and the text length behind them: the reader's
  // reading. None, with `message` undecided, when the view ends before
  // them while the file goes on (see holds()).
  // Kept inline: the message reader decodes every message with it.
  [[gnu::always_inline]] std::optional<RecordText> lendFields(
      LentThreadMessage& message) const {
    // Nearly every record lies whole in the bytes held.
    int64_t at = kFirstStringAt;
    auto lend = [this, &at](std::string_view& text) {
      if (at >= held_ || at + 1 + bytes_[at] > held_) return false;
      text = {reinterpret_cast<const char*>(bytes_ + at + 1), bytes_[at]};
      at += 1 + static_cast<int64_t>(bytes_[at]);
      return true;
    };
    if (!lend(message.fromName) || !lend(message.fromAddress) || !lend(message.toName) ||
        !lend(message.toAddress) || at + 3 > held_) {
      return fieldsPastTheBytes(message);
    }
    message.messageNumber = littleEndian32(bytes_ + kMessageNumberAt);
    message.parentNumber = littleEndian32(bytes_ + kParentNumberAt);
    std::memcpy(message.posted.data(), bytes_ + kPostedAt, message.posted.size());
    message.flags = bytes_[at];
    return RecordText{at + 1, littleEndian16(bytes_ + at + 1)};
  }

  // Whether the header length and the strings put the text length in two
  // different places, as no sound record does.
  bool lengthsDisagree(const RecordText& text) const {
    return headerLength() != text.lengthAt;
  }

  // The first sign that the record cannot be sound: the header length
  // against the strings first, then the text length. The numbers are
  // never one: any signed value is a message number the tree can place
  // (0 and negative ones too), and a parent that names no message of the
  // thread is cut as any parent outside it is; None for a sound record, TextCut for
  // one whose fields are sound and whose text the file's end cuts.
  // Nullopt when the view ends before the fields while the file goes on
  // (a view made with at(..., kLongestFields) always decides).
  std::optional<DamageSign> sign() const {
    if (!holds(2)) return undecided();
    const int16_t length = headerLength();
    if (length < kShortestHeader || length > kLongestHeader) {
      return DamageSign::RecordLengthsDisagree;
    }
    // The strings must end where the header length puts the flags.
    int64_t at = kFirstStringAt;
    for (int i = 0; i < 4; ++i) {
      if (at >= length) return DamageSign::RecordLengthsDisagree;
      if (at >= held_) return held_ == inFile_ ? DamageSign::RecordCut : undecided();
      at += 1 + static_cast<int64_t>(bytes_[at]);
    }
    if (length != at + 1) return DamageSign::RecordLengthsDisagree;
    // The flags at `at`, the text length behind them.
    if (at + 3 > held_) return held_ == inFile_ ? DamageSign::RecordCut : undecided();
    const int16_t textLength = littleEndian16(bytes_ + at + 1);
    if (textLength < 0) return DamageSign::TextLengthNegative;
    if (at + 3 + textLength > inFile_) return DamageSign::TextCut;
    return DamageSign::None;
  }
  // Where a record whose fields are sound ends by its lengths, from its
  // first byte: behind the header length, the text length and the text.
  int64_t statedEnd() const {
    const int16_t length = headerLength();
    return length + 2 + value16(length);
  }
  // Whether the posting time is a clock reading (or all zeros, no time):
  // second and minute 0 to 59, hour 0 to 23, day 0 to 31, month 0 to 12.
  // Not a sign of damage (the format does not forbid other bytes), but a
  // record found by searching whose successor cannot confirm it must show
  // one.
  bool postedIsClockReading() const {
    const StoreTimestamp t = posted();
    return t[0] <= 59 && t[1] <= 59 && t[2] <= 23 && t[3] <= 31 && t[4] <= 12;
  }

 private:
  // The same walk where the fields run past the bytes held: decided with
  // zeros when the file ends there, else not at all.
  std::optional<RecordText> fieldsPastTheBytes(LentThreadMessage& message) const;
  static std::optional<DamageSign> undecided() { return std::nullopt; }
  uint8_t byteAt(int64_t at) const {
    return at >= 0 && at < held_ ? bytes_[at] : uint8_t{0};
  }
  // Values of which only a part is held have zeros for the rest.
  int16_t value16(int64_t at) const {
    if (at >= 0 && at + 2 <= held_) return littleEndian16(bytes_ + at);
    const uint8_t b[2] = {byteAt(at), byteAt(at + 1)};
    return littleEndian16(b);
  }
  int32_t value32(int64_t at) const {
    if (at >= 0 && at + 4 <= held_) return littleEndian32(bytes_ + at);
    const uint8_t b[4] = {byteAt(at), byteAt(at + 1), byteAt(at + 2), byteAt(at + 3)};
    return littleEndian32(b);
  }

  const uint8_t* bytes_;
  int64_t inFile_;
  int64_t held_;
};

}  // namespace kestron

#endif  // KESTRON_STORE_THREAD_RECORD_H_
