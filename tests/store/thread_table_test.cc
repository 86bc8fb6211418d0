#include "store/thread_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "thread_test_support.h"

namespace kestron::testing {
namespace {

ThreadMessage message(int32_t number, int32_t parent) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  return m;
}

// Records without strings or text take 38 bytes; after the empty preamble
// the record k (from 0) starts at 2 + 38 k.
int64_t plainRecordOffset(int64_t k) { return 2 + 38 * k; }

TEST(ThreadScan, FirstRecordOfANumberWinsAndTheRestAreSteppedOver) {
  std::string data =
      threadData({message(5, 0), message(7, 5), message(5, 3), message(8, 5)});
  for (bool indexOnly : {false, true}) {
    ThreadTable table = scanThread(data, indexOnly).table;
    ASSERT_EQ(table.messageCount, 3) << indexOnly;
    EXPECT_EQ(table.messageNumber, (std::vector<int32_t>{5, 7, 8}));
    EXPECT_EQ(table.parentNumber, (std::vector<int32_t>{0, 5, 5}));
    EXPECT_EQ(table.recordPosition,
              (std::vector<int64_t>{plainRecordOffset(0), plainRecordOffset(1),
                                    plainRecordOffset(3)}));
  }
}

TEST(ThreadScan, SortsByNumberAndEachEntryKeepsItsOwnRecord) {
  ThreadTable table =
      scanThread(threadData({message(12, 0), message(10, 0), message(11, 0),
                             message(-4, 0), message(0, 0)}),
                 false)
          .table;
  EXPECT_EQ(table.messageNumber, (std::vector<int32_t>{-4, 0, 10, 11, 12}));
  EXPECT_EQ(table.recordPosition,
            (std::vector<int64_t>{plainRecordOffset(3), plainRecordOffset(4),
                                  plainRecordOffset(1), plainRecordOffset(2),
                                  plainRecordOffset(0)}));
}

TEST(ThreadScan, IndexOnlyKeepsFileOrderWithParentsAsStored) {
  ThreadScan scan =
      scanThread(threadData({message(12, 99), message(10, 0), message(11, 12)}), true);
  EXPECT_EQ(scan.table.messageCount, 3);
  EXPECT_EQ(scan.table.messageNumber, (std::vector<int32_t>{12, 10, 11}));
  EXPECT_EQ(scan.table.parentNumber, (std::vector<int32_t>{99, 0, 12}));
  EXPECT_TRUE(scan.table.replyCount.empty());
}

TEST(ThreadScan, CutsLinksThatLeaveTheThreadAndCountsReplies) {
  // 50 lies below the lowest number, 102 is missing, 101 is there.
  ThreadTable table = tableOf({{100, 50}, {101, 0}, {103, 101}, {104, 102}});
  EXPECT_EQ(table.parentNumber, (std::vector<int32_t>{0, 0, 101, 0}));
  EXPECT_EQ(table.replyCount, (std::vector<int16_t>{0, 1, 0, 0}));
  // The parents as the records name them stay beside, sorted with them.
  EXPECT_EQ(table.storedParentNumber, (std::vector<int32_t>{50, 0, 101, 102}));
}

TEST(ThreadScan, KeepsSelfRepliesAndNeverCountsParentZero) {
  // A message 0 in the thread does not make parent 0 a reply link.
  ThreadTable table = tableOf({{0, 0}, {3, 3}, {-2, 0}, {4, 0}, {5, -2}});
  EXPECT_EQ(table.messageNumber, (std::vector<int32_t>{-2, 0, 3, 4, 5}));
  EXPECT_EQ(table.parentNumber, (std::vector<int32_t>{0, 0, 3, 0, -2}));
  // Message 5 replies to -2, and 3 counts as a reply to itself. Parent 0 means no parent, so
  // message 0 keeps the count 0 although -2 and 4 name it.
  EXPECT_EQ(table.replyCount, (std::vector<int16_t>{1, 0, 1, 0, 0}));
}

// Parents are looked up first where numbers without gaps would put them:
// in runs, behind gaps, below and above all numbers and at both ends of
// the 32-bit range, every link is kept and counted or cut exactly as a
// search of all the numbers decides.
TEST(ThreadScan, LinksResolveAsASearchOfAllNumbersDecides) {
  constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int32_t kHighest = std::numeric_limits<int32_t>::max();
  const std::vector<int32_t> numbers = {
      kLowest, kLowest + 1, -5, -4, -1,           1,       2, 3, 7,
      8,       20,          21, 22, kHighest - 1, kHighest};
  std::vector<int32_t> parents = numbers;
  for (int32_t missing : {0, -3, 4, 6, 9, 19, 23, kLowest + 2, kHighest - 2}) {
    parents.push_back(missing);
  }
  for (size_t rotation = 0; rotation < parents.size(); ++rotation) {
    std::vector<std::pair<int32_t, int32_t>> links;
    for (size_t i = 0; i < numbers.size(); ++i) {
      links.push_back({numbers[i], parents[(i * 7 + rotation) % parents.size()]});
    }
    ThreadTable table = tableOf(links);
    ASSERT_EQ(table.messageNumber, numbers) << rotation;
    std::vector<int16_t> replies(numbers.size(), 0);
    for (size_t i = 0; i < numbers.size(); ++i) {
      int32_t parent = links[i].second;
      auto found = std::find(numbers.begin(), numbers.end(), parent);
      int32_t kept = parent != 0 && found != numbers.end() ? parent : 0;
      EXPECT_EQ(table.parentNumber[i], kept) << rotation << " " << i;
      if (kept != 0) ++replies[static_cast<size_t>(found - numbers.begin())];
    }
    EXPECT_EQ(table.replyCount, replies) << rotation;
  }
}

TEST(ThreadScan, FindMessageGivesTheIndexOrMinusOne) {
  ThreadTable table = tableOf({{-7, 0}, {3, 0}, {9, 0}});
  EXPECT_EQ(findMessage(table, -7), 0);
  EXPECT_EQ(findMessage(table, 3), 1);
  EXPECT_EQ(findMessage(table, 9), 2);
  EXPECT_EQ(findMessage(table, 4), -1);
  EXPECT_EQ(findMessage(table, 0), -1);
  EXPECT_EQ(findMessage(ThreadTable{}, 1), -1);
}

// A record at offset 100 with header length 40 and text length 25: its text
// length stands at 140, its text at 142 to 166, the next record at 167.
std::string recordAtHundred(int32_t number, size_t bytesBehind) {
  ByteBuilder out;
  out.i16(98).zeros(98);
  ThreadMessage m = message(number, 0);
  m.fromName = "Ann";
  m.toName = "X";
  m.text = std::string(25, 't');
  appendThreadRecord(out, m);
  // The offsets in the cases below depend on this sum: 100 + 40 + 2 + 25 = 167.
  EXPECT_EQ(out.size(), 167u);
  out.zeros(bytesBehind);
  return out.bytes();
}

TEST(ThreadScan, NextRecordNeedsTwoBytesBehindThePreviousOne) {
  struct Case {
    int32_t firstNumber;
    size_t bytesBehind;
    std::vector<int32_t> numbers;
  };
  for (const Case& c :
       std::vector<Case>{{9, 0, {9}}, {9, 1, {9}}, {9, 2, {0, 9}}, {0, 2, {0}}}) {
    ThreadTable table =
        scanThread(recordAtHundred(c.firstNumber, c.bytesBehind), false).table;
    EXPECT_EQ(table.messageNumber, c.numbers) << c.bytesBehind;
    EXPECT_EQ(table.recordPosition.front(), c.numbers.size() == 2 ? 167 : 100);
  }
}

TEST(ThreadScan, PreambleIsSteppedOver) {
  ByteBuilder empty;
  empty.i16(0);
  appendThreadRecord(empty, message(1, 0));
  EXPECT_EQ(scanThread(empty.bytes(), false).table.recordPosition,
            (std::vector<int64_t>{2}));

  ByteBuilder five;
  five.i16(5).raw("abcde");
  appendThreadRecord(five, message(1, 0));
  EXPECT_EQ(scanThread(five.bytes(), false).table.recordPosition,
            (std::vector<int64_t>{7}));
}

TEST(ThreadScan, DataEndingAtOrInsideThePreambleGivesNoMessages) {
  ByteBuilder afterPreamble;
  afterPreamble.i16(3).raw("abc");
  ByteBuilder oneByteBehind;
  oneByteBehind.i16(0).u8(7);
  ByteBuilder shortPreamble;
  shortPreamble.i16(40).raw("abc");
  for (const std::string& data : {afterPreamble.bytes(), oneByteBehind.bytes(),
                                  shortPreamble.bytes(), std::string()}) {
    ThreadScan scan = scanThread(data, false);
    EXPECT_FALSE(scan.tooManyMessages);
    EXPECT_EQ(scan.table.messageCount, 0);
    EXPECT_TRUE(scan.table.messageNumber.empty());
  }
}

TEST(ThreadScan, LengthsOutsideTheFormatEndTheScanAfterTheirRecord) {
  auto withSecond = [](ThreadMessage second) {
    ByteBuilder out;
    out.i16(0);
    appendThreadRecord(out, message(1, 0));
    appendThreadRecord(out, second);
    appendThreadRecord(out, message(3, 0));
    return out.bytes();
  };
  ThreadMessage negativeHeader = message(2, 0);
  negativeHeader.headerLengthOverride = -38;
  ThreadMessage negativeText = message(2, 0);
  negativeText.textLengthOverride = -40;
  ThreadMessage headerPastTheEnd = message(2, 0);
  headerPastTheEnd.headerLengthOverride = 32767;
  ThreadMessage repeatedDuplicate = message(1, 0);
  repeatedDuplicate.headerLengthOverride = -2;
  struct Case {
    std::string name;
    std::string data;
    std::vector<int32_t> numbers;
  };
  for (const Case& c : std::vector<Case>{
           {"negative header length", withSecond(negativeHeader), {1, 2}},
           {"negative text length", withSecond(negativeText), {1, 2}},
           {"header length past the end", withSecond(headerPastTheEnd), {1, 2}},
           {"duplicate stepping back", withSecond(repeatedDuplicate), {1}}}) {
    EXPECT_EQ(scanThread(c.data, false).table.messageNumber, c.numbers) << c.name;
  }

  ByteBuilder negativePreamble;
  negativePreamble.i16(-1);
  appendThreadRecord(negativePreamble, message(1, 0));
  EXPECT_EQ(scanThread(negativePreamble.bytes(), false).table.messageCount, 0);
}

TEST(ThreadScan, ZeroLengthsStillMoveForward) {
  // Header and text length 0: the walk moves two bytes at a time.
  ByteBuilder out;
  // The 11 bytes give record starts at 2, 4, 6 and 8, all with number 0, so the first is kept and
  // the others are duplicates. At 10 only one byte is left.
  out.i16(0).zeros(9);
  ThreadScan scan = scanThread(out.bytes(), false);
  EXPECT_EQ(scan.table.messageNumber, (std::vector<int32_t>{0}));
}

std::vector<ThreadMessage> numbered(int32_t count) {
  std::vector<ThreadMessage> messages;
  for (int32_t k = 1; k <= count; ++k) messages.push_back(message(k, k - 1));
  return messages;
}

TEST(ThreadScan, ThreeThousandDistinctMessagesFit) {
  std::vector<ThreadMessage> messages = numbered(3000);
  // These 40 records repeat the numbers 7 to 280: duplicates must not count toward the limit of
  // 3000.
  for (int32_t k = 1; k <= 40; ++k) messages.push_back(message(k * 7, 0));
  ThreadScan scan = scanThread(threadData(messages), false);
  EXPECT_FALSE(scan.tooManyMessages);
  EXPECT_EQ(scan.table.messageCount, 3000);
  EXPECT_EQ(scan.table.messageNumber.back(), 3000);
  EXPECT_EQ(scan.table.replyCount[0], 1);
}

TEST(ThreadScan, MoreThanThreeThousandEndsAtTheFirstMessageTooMany) {
  std::vector<ThreadMessage> messages = numbered(3005);
  // The store is kept here because the reader's position is checked after the scan, and scanThread
  // drops its own store on return. Record 3001 starts at 2 + 38 * 3000 = 114002; its header
  // length, number and parent take 10 bytes, which gives 114012.
  MemoryStore store(threadData(messages));
  ThreadScan scan = buildThreadTable(store.reader(), store.size(), true);
  EXPECT_TRUE(scan.tooManyMessages);
  EXPECT_EQ(scan.table.messageCount, 0);
  EXPECT_TRUE(scan.table.messageNumber.empty());
  // Read up to the number and parent of record 3001, nothing further.
  EXPECT_EQ(store.reader().position(), plainRecordOffset(3000) + 10);
}

}  // namespace
}  // namespace kestron::testing
