// A thread record decoded in place: over a table of record shapes (sound,
// header lengths that disagree with the strings either way, strings that
// run past the header, negative lengths, long strings) and over files cut
// at every byte of their last record, each field the view gives is the one
// the literal byte reads of the reference model give, missing bytes
// reading as zeros; both places of the text length are given, and told
// apart when they differ. A view whose bytes end before the file's do
// decides nothing it does not hold, and one made at the record holds it.
#include "store/thread_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory_host.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store_builder.h"
#include "thread_walk_model.h"

namespace kestron::testing {
namespace {

// The view over the file's bytes from `start` on, all of them held.
ThreadRecord viewOf(const std::string& bytes, int64_t start) {
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  int64_t inFile = static_cast<int64_t>(bytes.size()) - start;
  return ThreadRecord(
      std::span<const uint8_t>(data + std::min<int64_t>(start, bytes.size()),
                               static_cast<size_t>(std::max<int64_t>(inFile, 0))),
      inFile);
}

// Every field the view gives of the record at `start` against the model.
void expectAsTheModelReads(const std::string& bytes, int64_t start,
                           const std::string& name) {
  ThreadRecord record = viewOf(bytes, start);
  reference::ModelMessage m = reference::modelMessage(bytes, start);
  EXPECT_EQ(record.exists(), static_cast<int64_t>(bytes.size()) - start >= 2) << name;
  EXPECT_EQ(record.headerLength(), m.headerLength) << name;
  EXPECT_EQ(record.messageNumber(), m.number) << name;
  EXPECT_EQ(record.parentNumber(), m.parent) << name;
  ThreadRecord::Head head = record.head();
  EXPECT_EQ(head.headerLength, m.headerLength) << name;
  EXPECT_EQ(head.messageNumber, m.number) << name;
  EXPECT_EQ(head.parentNumber, m.parent) << name;
  EXPECT_EQ(record.posted(), m.posted) << name;
  if (m.headerLength >= 0) {
    EXPECT_EQ(record.textLengthAtHeaderEnd(), m.textLengthAtHeaderEnd) << name;
  }
  LentThreadMessage message;
  std::optional<RecordText> text = record.lendFields(message);
  ASSERT_TRUE(text.has_value()) << name;
  EXPECT_EQ(message.messageNumber, m.number) << name;
  EXPECT_EQ(message.parentNumber, m.parent) << name;
  EXPECT_EQ(message.posted, m.posted) << name;
  EXPECT_EQ(message.fromName, m.fromName) << name;
  EXPECT_EQ(message.fromAddress, m.fromAddress) << name;
  EXPECT_EQ(message.toName, m.toName) << name;
  EXPECT_EQ(message.toAddress, m.toAddress) << name;
  EXPECT_EQ(message.flags, m.flags) << name;
  EXPECT_EQ(text->lengthAt, m.textLengthAt) << name;
  EXPECT_EQ(text->length, m.textLength) << name;
  EXPECT_EQ(text->at(), m.textLengthAt + 2) << name;
  EXPECT_EQ(record.lengthsDisagree(*text), m.headerLength != m.textLengthAt) << name;

  // The copying read through a reader of the same bytes, text and all.
  MemoryHost host;
  host.addFile("T.DAT", bytes);
  auto file = host.openInput("T.DAT");
  StoreReader reader(*file);
  ThreadMessageItem item;
  ASSERT_EQ(readThreadMessage(reader, static_cast<int32_t>(start), item), record.exists())
      << name;
  if (!record.exists()) return;
  EXPECT_EQ(item.messageNumber, m.number) << name;
  EXPECT_EQ(item.fromName, m.fromName) << name;
  EXPECT_EQ(item.toAddress, m.toAddress) << name;
  EXPECT_EQ(item.flags, m.flags) << name;
  EXPECT_EQ(item.text, m.text) << name;
}

ThreadMessage named(int32_t number) {
  ThreadMessage m;
  m.number = number;
  m.parent = number - 1;
  m.posted = stamp(9, 8, 7, 6, 5, 1999);
  m.fromName = "Ann Lee";
  m.fromAddress = "A100";
  m.toName = "All";
  m.toAddress = "B2";
  m.flags = 4;
  m.text = "Some text";
  return m;
}

// The header length of a sound record of `m`.
int16_t soundHeaderLength(const ThreadMessage& m) {
  return static_cast<int16_t>(36 + m.fromName.size() + m.fromAddress.size() +
                              m.toName.size() + m.toAddress.size());
}

struct Shape {
  std::string name;
  ThreadMessage message;
  // Where the text length stands by each reading, from the record's start.
  int64_t byHeader;
  int64_t byFields;
  // The sign of damage the record shows where it lies whole in the file.
  DamageSign sign = DamageSign::None;
};

std::vector<Shape> shapes() {
  std::vector<Shape> all;
  ThreadMessage sound = named(7);
  int16_t h = soundHeaderLength(sound);
  all.push_back({"sound", sound, h, h});

  ThreadMessage empty = named(8);
  empty.fromName = empty.fromAddress = empty.toName = empty.toAddress = "";
  all.push_back({"four empty strings", empty, 36, 36});

  ThreadMessage longer = named(9);
  longer.headerLengthOverride = static_cast<int16_t>(h + 4);
  all.push_back({"header length past the fields", longer, h + 4, h,
                 DamageSign::RecordLengthsDisagree});

  ThreadMessage shorter = named(10);
  shorter.headerLengthOverride = static_cast<int16_t>(h - 3);
  all.push_back({"a string running past the header", shorter, h - 3, h,
                 DamageSign::RecordLengthsDisagree});

  ThreadMessage inFixedPart = named(11);
  inFixedPart.headerLengthOverride = 12;
  all.push_back({"header length inside the fixed fields", inFixedPart, 12, h,
                 DamageSign::RecordLengthsDisagree});

  ThreadMessage negativeHeader = named(12);
  negativeHeader.headerLengthOverride = -38;
  all.push_back({"negative header length", negativeHeader, -38, h,
                 DamageSign::RecordLengthsDisagree});

  ThreadMessage negativeText = named(13);
  negativeText.textLengthOverride = -40;
  all.push_back(
      {"negative text length", negativeText, h, h, DamageSign::TextLengthNegative});

  ThreadMessage negativeNumbers = named(-5);
  negativeNumbers.parent = -2147483647 - 1;
  all.push_back({"negative numbers", negativeNumbers, h, h});

  ThreadMessage longest = named(14);
  longest.fromName = std::string(255, 'f');
  longest.fromAddress = std::string(255, 'a');
  longest.toName = std::string(255, 't');
  longest.toAddress = std::string(255, 'b');
  int16_t longestHeader = soundHeaderLength(longest);
  all.push_back({"four strings of 255 bytes", longest, longestHeader, longestHeader});
  return all;
}

// A record between two others, so that lengths pointing elsewhere meet
// bytes of the records around it.
std::string recordBetweenOthers(const ThreadMessage& m, int64_t& start) {
  ByteBuilder out;
  out.i16(0);
  appendThreadRecord(out, named(1));
  start = static_cast<int64_t>(out.size());
  appendThreadRecord(out, m);
  appendThreadRecord(out, named(2));
  return out.bytes();
}

TEST(ThreadRecord, EveryShapeReadsAsTheFieldsReadOneAfterAnother) {
  for (const Shape& shape : shapes()) {
    int64_t start = 0;
    std::string bytes = recordBetweenOthers(shape.message, start);
    expectAsTheModelReads(bytes, start, shape.name);
    ThreadRecord record = viewOf(bytes, start);
    EXPECT_EQ(record.headerLength(), shape.byHeader) << shape.name;
    LentThreadMessage message;
    std::optional<RecordText> text = record.lendFields(message);
    ASSERT_TRUE(text.has_value()) << shape.name;
    EXPECT_EQ(text->lengthAt, shape.byFields) << shape.name;
    EXPECT_EQ(record.lengthsDisagree(*text), shape.byHeader != shape.byFields)
        << shape.name;
    EXPECT_EQ(message.fromName, shape.message.fromName) << shape.name;
    EXPECT_EQ(message.toAddress, shape.message.toAddress) << shape.name;
    EXPECT_EQ(text->length, shape.message.textLengthOverride.value_or(
                                static_cast<int16_t>(shape.message.text.size())))
        << shape.name;
    EXPECT_EQ(record.sign(), shape.sign) << shape.name;
  }
}

// Cut anywhere, a sound record reads as cut where the file ends: inside
// its fields (up to its text length), or inside its text; whole it is
// sound. A negative text length is told once it is there. A record whose lengths disagree
// says so wherever the file ends, once its header length and as many of its strings as
// tell it are there.
TEST(ThreadRecord, TheSignOfARecordTheFileEndsInside) {
  for (const Shape& shape : shapes()) {
    ByteBuilder out;
    appendThreadRecord(out, shape.message);
    const std::string whole = out.bytes();
    const int64_t textAt = shape.byFields + 2;
    for (size_t end = 2; end <= whole.size(); ++end) {
      std::optional<DamageSign> sign = viewOf(whole.substr(0, end), 0).sign();
      ASSERT_TRUE(sign.has_value()) << shape.name << " cut at " << end;
      const std::string where = shape.name + " cut at " + std::to_string(end);
      if (shape.sign == DamageSign::RecordLengthsDisagree) {
        EXPECT_TRUE(*sign == DamageSign::RecordLengthsDisagree ||
                    *sign == DamageSign::RecordCut)
            << where;
        if (static_cast<int64_t>(end) >= textAt) {
          EXPECT_EQ(*sign, DamageSign::RecordLengthsDisagree) << where;
        }
      } else if (static_cast<int64_t>(end) < textAt) {
        EXPECT_EQ(*sign, DamageSign::RecordCut) << where;
      } else if (end < whole.size() && shape.sign == DamageSign::None) {
        EXPECT_EQ(*sign, DamageSign::TextCut) << where;
      } else {
        EXPECT_EQ(*sign, shape.sign) << where;
      }
    }
  }
}

// A view whose bytes end before the file does decides the sign only from
// what it holds: a header length no sound record states, or the whole of
// the fields.
TEST(ThreadRecord, AViewEndingBeforeTheFileDecidesOnlyWhatItHolds) {
  const Shape sound = shapes()[0];
  ByteBuilder out;
  appendThreadRecord(out, sound.message);
  const std::string bytes = out.bytes();
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto inFile = static_cast<int64_t>(bytes.size()) + 1000;
  EXPECT_FALSE(ThreadRecord(std::span<const uint8_t>(data, 1), inFile).sign());
  EXPECT_FALSE(ThreadRecord(std::span<const uint8_t>(data, 40), inFile).sign());
  EXPECT_EQ(ThreadRecord(std::span<const uint8_t>(data, bytes.size()), inFile).sign(),
            DamageSign::None);
  const std::string zeros(4, '\0');
  EXPECT_EQ(ThreadRecord(std::span<const uint8_t>(
                             reinterpret_cast<const uint8_t*>(zeros.data()), 4),
                         inFile)
                .sign(),
            DamageSign::RecordLengthsDisagree);
}

// The sound record's text length is read where both readings put it; a
// header length 4 past the fields makes the scan read the text's bytes 3
// and 4 as the length (here "me" of "Some text").
TEST(ThreadRecord, TheTwoReadingsOfTheTextLength) {
  std::vector<Shape> all = shapes();
  int64_t start = 0;
  std::string sound = recordBetweenOthers(all[0].message, start);
  EXPECT_EQ(viewOf(sound, start).textLengthAtHeaderEnd(), 9);
  std::string longer = recordBetweenOthers(all[2].message, start);
  EXPECT_EQ(viewOf(longer, start).textLengthAtHeaderEnd(), 'm' | ('e' << 8));
}

TEST(ThreadRecord, AFileCutAnywhereInItsLastRecordReadsAsTheModelReads) {
  for (const Shape& shape : shapes()) {
    ByteBuilder out;
    out.i16(0);
    appendThreadRecord(out, named(1));
    const auto start = static_cast<int64_t>(out.size());
    appendThreadRecord(out, shape.message);
    const std::string whole = out.bytes();
    for (auto end = static_cast<size_t>(start); end <= whole.size(); ++end) {
      std::string cut = whole.substr(0, end);
      expectAsTheModelReads(cut, start, shape.name + " cut at " + std::to_string(end));
    }
  }
}

TEST(ThreadRecord, ARecordStartingPastTheEndHasNoBytes) {
  const std::string bytes("\x05\x00\x01\x00", 4);
  for (int64_t start : {3, 4, 9}) {
    ThreadRecord record = viewOf(bytes, start);
    EXPECT_FALSE(record.exists()) << start;
    EXPECT_EQ(record.messageNumber(), 0) << start;
    LentThreadMessage message;
    std::optional<RecordText> text = record.lendFields(message);
    ASSERT_TRUE(text.has_value()) << start;
    EXPECT_TRUE(message.fromName.empty()) << start;
    EXPECT_EQ(text->length, 0) << start;
  }
  EXPECT_TRUE(viewOf(bytes, 0).exists());
  // Two bytes make a record: its header length and nothing more.
  EXPECT_TRUE(viewOf(bytes, 2).exists());
  EXPECT_EQ(viewOf(bytes, 2).headerLength(), 1);
  EXPECT_EQ(viewOf(bytes, 2).messageNumber(), 0);
}

// The window of a reader told to load only a record's first bytes ends
// inside the record while the file goes on: the view decides what it
// holds and nothing behind, and a view made at the record holds it all.
TEST(ThreadRecord, ASignIsDecidedOnlyFromTheBytesHeld) {
  int64_t start = 0;
  const ThreadMessage m = named(7);
  std::string bytes = recordBetweenOthers(m, start);
  MemoryHost host;
  host.addFile("T.DAT", bytes);
  auto file = host.openInput("T.DAT");
  StoreReader reader(*file);
  reader.readAhead(start, 12);
  ThreadRecord partial = ThreadRecord::inWindow(reader, start);
  EXPECT_TRUE(partial.exists());
  EXPECT_TRUE(partial.holds(ThreadRecord::kHeadBytes));
  EXPECT_FALSE(partial.holds(13));
  EXPECT_EQ(partial.head().messageNumber, 7);
  LentThreadMessage message;
  EXPECT_FALSE(partial.lendFields(message).has_value());

  ThreadRecord whole = ThreadRecord::at(reader, start, ThreadRecord::kLongestFields);
  EXPECT_TRUE(whole.holds(ThreadRecord::kLongestFields));
  std::optional<RecordText> text = whole.lendFields(message);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(message.fromName, m.fromName);
  EXPECT_EQ(message.toAddress, m.toAddress);
  EXPECT_EQ(text->length, 9);
  EXPECT_FALSE(whole.lengthsDisagree(*text));
  EXPECT_FALSE(reader.readFailed());
}

// A read error inside the record: the bytes before it are the record's,
// those from it on read as zeros, and the reader remembers the failure.
TEST(ThreadRecord, AReadErrorInsideTheRecordLeavesZerosAndIsRemembered) {
  int64_t start = 0;
  std::string bytes = recordBetweenOthers(named(7), start);
  MemoryHost host;
  host.addFile("T.DAT", bytes);
  // Inside the from name "Ann Lee", after "Ann".
  host.faults["T.DAT"].readErrorAt = start + 31 + 4;
  auto file = host.openInput("T.DAT");
  StoreReader reader(*file);
  ThreadRecord record = ThreadRecord::at(reader, start, ThreadRecord::kLongestFields);
  EXPECT_TRUE(reader.readFailed());
  EXPECT_EQ(record.messageNumber(), 7);
  LentThreadMessage message;
  std::optional<RecordText> text = record.lendFields(message);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(message.fromName, "Ann");
  EXPECT_TRUE(message.toName.empty());
  EXPECT_EQ(text->length, 0);
}

}  // namespace
}  // namespace kestron::testing
