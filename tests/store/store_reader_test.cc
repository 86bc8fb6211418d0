// Field primitives: positioned reads, zeros past the end, counted strings,
// timestamps and their texts, recipient lists.
#include "store/store_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory_host.h"
#include "store/recipient_list.h"
#include "store/store_header.h"
#include "store/store_timestamp.h"
#include "store_builder.h"

namespace kestron {
namespace {

// Keeps the host, the open file and its reader alive together. The reader works on the file by
// reference, so it is declared last and destroyed first. Each call of open replaces both, and a
// reference from an earlier call must not be used afterwards.
class StoreReaderTest : public ::testing::Test {
 protected:
  // A reader of `bytes`; reads of the bytes from `readErrorAt` on fail.
  StoreReader& open(const std::string& bytes,
                    std::optional<int64_t> readErrorAt = std::nullopt) {
    // Set before the file is opened, and set on every call, so a fault from an earlier call does
    // not carry over to a reader opened without one.
    host_.faults["F"].readErrorAt = readErrorAt;
    host_.addFile("F", bytes);
    file_ = host_.openInput("F");
    reader_ = std::make_unique<StoreReader>(*file_);
    return *reader_;
  }

  MemoryHost host_;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<StoreReader> reader_;
};

TEST_F(StoreReaderTest, LittleEndianSignedValues) {
  StoreReader& r =
      open(std::string("\xff\x34\x12\xfe\xff\x78\x56\x34\x12\xff\xff\xff\xff", 13));
  EXPECT_EQ(r.readByte(), 255);
  EXPECT_EQ(r.read16(), 0x1234);
  EXPECT_EQ(r.read16(), -2);
  EXPECT_EQ(r.read32(), 0x12345678);
  EXPECT_EQ(r.read32(), -1);
  EXPECT_FALSE(r.atEnd());
  EXPECT_EQ(r.position(), 13);
}

TEST_F(StoreReaderTest, BytesPastTheEndReadAsZeros) {
  StoreReader& r = open("\x01\x02\x03");
  r.seek(1);
  // The two present bytes, zeros above them; the position stops at the end.
  EXPECT_EQ(r.read32(), 0x0302);
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.position(), 3);
  EXPECT_EQ(r.read16(), 0);
  EXPECT_TRUE(r.atEnd());
  // Seeking back and reading a present byte clears the end state, so it describes the latest read
  // and not the reader's history.
  r.seek(0);
  EXPECT_EQ(r.readByte(), 1);
  EXPECT_FALSE(r.atEnd());
  r.seek(-5);  // a position before the file reads nothing
  EXPECT_EQ(r.read16(), 0);
  EXPECT_TRUE(r.atEnd());
}

TEST_F(StoreReaderTest, CountedStrings) {
  StoreReader& r =
      open(std::string("\x00\x03"
                       "abc"
                       "\x0a"
                       "wxyz",
                       10));
  EXPECT_EQ(r.readCountedString(), "");
  EXPECT_EQ(r.position(), 1);
  EXPECT_EQ(r.readCountedString(), "abc");
  // A length of 10 with 4 bytes left gives those 4 bytes.
  EXPECT_EQ(r.readCountedString(), "wxyz");
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(r.position(), 10);
  EXPECT_EQ(r.readCountedString(), "");  // the length byte itself is missing
}

TEST_F(StoreReaderTest, ReadsAcrossTheBufferAndLargeTexts) {
  std::string bytes;
  // Multiplying by 7 gives 256 different byte values in a row before they repeat, so a read that
  // is off by a few bytes cannot compare equal.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
  StoreReader& r = open(bytes);
  // Ten bytes from 16380 run across offset 16384, and the large read below starts at an offset
  // that is no multiple of a block.
  r.seek(16380);
  EXPECT_EQ(r.readText(10), bytes.substr(16380, 10));
  r.seek(5);
  EXPECT_EQ(r.readText(100000), bytes.substr(5, 100000));
  r.seek(199990);
  EXPECT_EQ(r.readText(100), bytes.substr(199990));
  EXPECT_TRUE(r.atEnd());
  r.seek(100);
  r.skip(1000);
  EXPECT_EQ(r.position(), 1100);
  r.seek(199999);
  // Only one byte is left, so a skip of 5 stops at the file's size and reports the end, as a read
  // would.
  r.skip(5);
  EXPECT_EQ(r.position(), 200000);
  EXPECT_TRUE(r.atEnd());
}

// A text lent where the window holds it is the window's own bytes; where
// it does not (across the window of a file too large to be held whole, at
// the end of the file) it is read into the storage. Either way it holds
// what readText gives and moves on as readText does; bytes changed and put
// back leave the file as the next reads see it.
TEST_F(StoreReaderTest, LentTextsAreTheBytesReadTextGives) {
  for (size_t size : {size_t{5000}, static_cast<size_t>(kWholeFileLimit) + 70000}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 13 + i / 256);
    StoreReader& r = open(bytes);
    std::string storage = "old";
    const int64_t end = static_cast<int64_t>(size);
    for (int64_t at :
         {int64_t{0}, int64_t{100}, std::min(kWindowSize, end) - 50, end - 30}) {
      r.seek(at);
      std::span<char> lent = r.lendText(40, storage);
      int64_t present = std::min<int64_t>(40, end - at);
      EXPECT_EQ(std::string(lent.data(), lent.size()),
                bytes.substr(static_cast<size_t>(at), static_cast<size_t>(present)))
          << size << " at " << at;
      EXPECT_EQ(r.position(), at + present);
      EXPECT_EQ(r.atEnd(), present < 40);
      // A file held whole lends its window's own bytes once the first
      // read has loaded it: a byte changed there is what the next read
      // sees, until it is put back.
      if (size == 5000 && at > 0 && present == 40) {
        EXPECT_NE(lent.data(), storage.data()) << "at " << at;
        char first = lent[0];
        lent[0] = static_cast<char>(first + 1);
        r.seek(at);
        EXPECT_EQ(r.readText(1), std::string(1, static_cast<char>(first + 1)))
            << "at " << at;
        lent[0] = first;
      }
      r.seek(at);
      EXPECT_EQ(r.readText(present),
                bytes.substr(static_cast<size_t>(at), static_cast<size_t>(present)));
    }
  }
}

TEST_F(StoreReaderTest, AReadErrorReadsAsTheEndAndIsRemembered) {
  // Offsets 18 and 19 hold 'i' and 'j', the last bytes before the error. A read of two ends just
  // short of it, while a read of four runs into it.
  StoreReader& r = open("0123456789abcdefghij0123456789", 20);
  r.seek(18);
  EXPECT_EQ(r.read16(), 'i' | ('j' << 8));  // the bytes before the error
  EXPECT_FALSE(r.readFailed());
  r.seek(18);
  // Two bytes, then zeros; the position stops where the error is.
  EXPECT_EQ(r.read32(), 'i' | ('j' << 8));
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.readFailed());
  EXPECT_EQ(r.position(), 20);
  EXPECT_EQ(r.readText(5), "");
  EXPECT_EQ(r.readCountedString(), "");
  // Reads before the error go on as before; the error stays remembered.
  r.seek(0);
  EXPECT_EQ(r.readText(3), "012");
  EXPECT_FALSE(r.atEnd());
  EXPECT_TRUE(r.readFailed());
}

TEST_F(StoreReaderTest, OnlyAReadThatNeedsTheFailingBytesFails) {
  struct Case {
    int64_t errorAt;
    int64_t offset;
    int64_t count;
    int64_t present;  // the length of the text read
    bool failed;
  };
  // Texts shorter and longer than the reader's window, and reads that
  // stop short before the error.
  const Case cases[] = {
      {20, 0, 1, 1, false},  // the read ahead stops short: no matter
      {20, 0, 20, 20, false},
      {20, 0, 21, 20, true},
      {20, 25, 3, 0, true},
      {50000, 30000, 19999, 19999, false},
      {50000, 30000, 20001, 20000, true},
      {50000, 49990, 20, 10, true},  // through the buffer, across the error
      {50000, 0, 16384, 16384, false},
      {99999, 90000, 20000, 9999, true},
      {100000, 90000, 20000, 10000, false},  // the end, not an error
  };
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += static_cast<char>('a' + i % 26);
  for (const Case& c : cases) {
    StoreReader& r = open(bytes, c.errorAt);
    r.seek(c.offset);
    std::string text = r.readText(c.count);
    EXPECT_EQ(text,
              bytes.substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.present)))
        << c.errorAt << ": " << c.offset << "+" << c.count;
    EXPECT_EQ(r.readFailed(), c.failed)
        << c.errorAt << ": " << c.offset << "+" << c.count;
    EXPECT_EQ(r.atEnd(), c.present < c.count);
    EXPECT_EQ(r.position(), c.offset + c.present);
  }
}

TEST(FormatTimestamp, DateAndTimeTexts) {
  struct Case {
    StoreTimestamp stamp;
    std::string date;
    std::string time;
  };
  // The fields run from seconds up to the year, which counts from 1970: 26 gives 96, and 30 gives
  // 100 and does not wrap to 00. Values out of range are written as they are, so month 13, day 200
  // and year 255 become 13/200/325.
  const Case cases[] = {
      {{0, 0, 0, 1, 1, 0}, "01/01/70", "00:00:00"},
      {{0, 7, 14, 5, 3, 26}, "03/05/96", "14:07:00"},
      {{59, 59, 23, 31, 12, 29}, "12/31/99", "23:59:59"},
      {{0, 0, 0, 1, 1, 30}, "01/01/100", "00:00:00"},
      {{255, 100, 9, 200, 13, 255}, "13/200/325", "09:100:255"},
  };
  for (const Case& c : cases) {
    TimestampTexts texts = formatTimestamp(c.stamp);
    EXPECT_EQ(texts.date, c.date);
    EXPECT_EQ(texts.time, c.time);
  }
  // Two digits are the least, not the most: 5 is padded to 05 and 123 stays whole.
  EXPECT_EQ(joinTwoDigits(5, 10, 123, '-'), "05-10-123");
}

TEST_F(StoreReaderTest, RecipientListsReadEveryEntryAndNoneForACountBelowOne) {
  testing::ByteBuilder bytes;
  bytes.counted("Ann").counted("A1").i32(7).counted("Bob").counted("B2").i32(7);
  StoreReader& r = open(bytes.bytes());
  RecipientList list;
  readRecipientList(r, 2, list);
  EXPECT_EQ(r.position(), static_cast<int64_t>(bytes.size()));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "Bob");
  EXPECT_EQ(list[1].address, "B2");
  // Zero, a negative count and the lowest 16-bit value all give an empty list, so a damaged count
  // cannot turn into a huge one.
  for (int count : {0, -1, -32768}) {
    RecipientList none;
    readRecipientList(r, count, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(r.position(), static_cast<int64_t>(bytes.size()));
  }
}

TEST_F(StoreReaderTest, HeaderFieldsAndUnusedValuesHaveNoEffect) {
  testing::Header h;
  h.itemType = 5;
  h.subject = "Subj";
  h.sectionName = "Sect";
  h.forumName = "Forum";
  h.fourth = "unused";
  h.textLength = 77;
  testing::ByteBuilder bytes;
  testing::appendHeader(bytes, h);
  std::string file = bytes.bytes();
  file[7] = '\x55';   // the 16-bit value at offset 7
  file[16] = '\x66';  // the second timestamp
  StoreReader& r = open(file + "rest");
  std::optional<StoreHeader> header =
      readStoreHeader(r, static_cast<int64_t>(file.size() + 4));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->itemType, ItemType::DisplayArticle);
  EXPECT_EQ(header->subject, "Subj");
  EXPECT_EQ(header->sectionName, "Sect");
  EXPECT_EQ(header->forumName, "Forum");
  EXPECT_EQ(header->textLength, 77);
  EXPECT_EQ(r.position(), static_cast<int64_t>(file.size()));
}

// The signature check that the header and an output name's check share:
// the three upper-case letters at the start, whatever follows.
TEST(StoreSignature, IsTheFirstThreeBytes) {
  struct Case {
    std::string start;
    bool signature;
  };
  for (const Case& c : std::vector<Case>{{"VIS", true},
                                         {std::string("VIS\0\x03", 5), true},
                                         {"VISIT", true},
                                         {"VI", false},
                                         {"", false},
                                         {"vis", false},
                                         {"VIs", false},
                                         {" VIS", false},
                                         {std::string("\0VIS", 4), false}}) {
    EXPECT_EQ(hasStoreSignature(c.start), c.signature) << c.start;
  }
}

}  // namespace
}  // namespace kestron
