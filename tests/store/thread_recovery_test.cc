// The recovering thread scan: on a sound thread it finds exactly the table
// of the plain walk and no damage, for files held whole and for files read
// through the window; on threads damaged at random (bytes flipped, zeroed,
// cut out, the file cut short) every record it keeps is sound by the
// reference model's reading, no two overlap, each stands once, and the
// bytes it skipped lie between them. A large file zeroed in its middle
// loses only the records the zeros hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "store/store_reader.h"
#include "store/thread_table.h"
#include "store_builder.h"
#include "thread_test_support.h"
#include "thread_walk_model.h"

namespace kestron::testing {
namespace {

// Thread data (preamble and records) of `count` messages with texts of
// up to `longest` bytes, and where each record starts.
std::string soundThread(std::mt19937& random, int count, size_t longest,
                        std::vector<int64_t>* starts = nullptr) {
  ByteBuilder out;
  out.i16(3).raw("pre");
  for (int i = 0; i < count; ++i) {
    ThreadMessage m;
    m.number = 10 + i;
    m.parent =
        i == 0 ? 0 : 10 + static_cast<int32_t>(random() % static_cast<uint32_t>(i));
    m.posted = stamp(static_cast<int>(random() % 60), 5, 9, 1 + i % 28, 1 + i % 12, 1996);
    m.fromName = std::string(random() % 20, 'f');
    m.fromAddress = std::string(random() % 8, 'a');
    m.toName = "All";
    m.flags = static_cast<uint8_t>(random() % 2 == 0 ? 0 : 4);
    m.text = std::string(random() % (longest + 1), static_cast<char>('a' + i % 26));
    if (starts) starts->push_back(static_cast<int64_t>(out.size()));
    appendThreadRecord(out, m);
  }
  return out.bytes();
}

ThreadScan scan(const std::string& data, ScanMode mode) {
  MemoryStore store(data);
  return buildThreadTable(store.reader(), store.size(), false, mode);
}

void expectSameTable(const ThreadTable& a, const ThreadTable& b) {
  EXPECT_EQ(a.messageNumber, b.messageNumber);
  EXPECT_EQ(a.recordPosition, b.recordPosition);
  EXPECT_EQ(a.parentNumber, b.parentNumber);
  EXPECT_EQ(a.replyCount, b.replyCount);
}

TEST(ThreadRecovery, ASoundThreadRecoversAsItIsWalked) {
  std::mt19937 random(29);
  for (int trial = 0; trial < 40; ++trial) {
    // Short texts are read through, long ones stepped over; the last
    // trials make files larger than the reader holds whole.
    const size_t longest = trial < 30 ? 300 : 32767;
    const int count = trial < 30 ? 1 + trial * 7 : 160;
    const std::string data = soundThread(random, count, longest);
    ThreadScan plain = scan(data, ScanMode::Plain);
    ThreadScan recovered = scan(data, ScanMode::Recover);
    SCOPED_TRACE(trial);
    expectSameTable(plain.table, recovered.table);
    EXPECT_FALSE(plain.table.damage.first.found());
    EXPECT_FALSE(recovered.table.damage.first.found());
    EXPECT_TRUE(recovered.table.damage.skipped.empty());
    EXPECT_TRUE(recovered.table.damage.cuts.empty());
  }
}

// Every record the recovering scan keeps, by the model's field by field
// reading: sound, inside the file, apart from every other kept record and
// from every stretch skipped.
void expectSoundAndApart(const std::string& data, const ThreadTable& table) {
  struct Span {
    int64_t begin, end;
  };
  std::vector<Span> spans;
  for (int64_t position : table.recordPosition) {
    reference::ModelMessage m = reference::modelMessage(data, position);
    EXPECT_EQ(m.headerLength, m.textLengthAt) << position;
    EXPECT_GE(m.textLength, 0) << position;
    EXPECT_LE(position + m.textLengthAt + 2, static_cast<int64_t>(data.size()));
    int64_t end = std::min<int64_t>(position + m.textLengthAt + 2 + m.textLength,
                                    static_cast<int64_t>(data.size()));
    if (const CutText* cut = table.damage.cutOf(position)) end = cut->endsAt;
    spans.push_back({position, end});
  }
  for (const SkippedBytes& s : table.damage.skipped) {
    spans.push_back({s.at, s.at + (s.places == 1 ? s.count : 1)});
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (size_t k = 1; k < spans.size(); ++k) {
    EXPECT_LE(spans[k - 1].end, spans[k].begin) << spans[k].begin;
  }
  // At most one stretch entry more than messages.
  EXPECT_LE(table.damage.skipped.size(), table.recordPosition.size() + 1);
}

TEST(ThreadRecovery, WhateverTheDamageOnlySoundRecordsAreKeptOnce) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 400; ++trial) {
    std::string data = soundThread(random, 2 + trial % 30, trial % 3 == 0 ? 2000 : 120);
    const size_t size = data.size();
    switch (trial % 4) {
      case 0:  // bytes flipped
        for (int k = 0; k < 4; ++k)
          data[random() % size] ^= static_cast<char>(1 + random() % 255);
        break;
      case 1: {  // a stretch zeroed
        size_t at = random() % size;
        std::fill(data.begin() + static_cast<std::ptrdiff_t>(at),
                  data.begin() +
                      static_cast<std::ptrdiff_t>(std::min(size, at + random() % 600)),
                  '\0');
        break;
      }
      case 2: {  // bytes cut out
        size_t at = random() % size;
        data.erase(at, random() % 200);
        break;
      }
      default:  // cut short
        data.resize(random() % size);
        break;
    }
    ThreadScan recovered = scan(data, ScanMode::Recover);
    SCOPED_TRACE(trial);
    ASSERT_FALSE(recovered.tooManyMessages);
    expectSoundAndApart(data, recovered.table);
    std::vector<int32_t> numbers = recovered.table.messageNumber;
    EXPECT_TRUE(std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end());
  }
}

TEST(ThreadRecovery, ALargeFileZeroedInTheMiddleLosesOnlyWhatTheZerosHit) {
  std::mt19937 random(11);
  std::vector<int64_t> starts;
  std::string data = soundThread(random, 300, 32767, &starts);
  ASSERT_GT(static_cast<int64_t>(data.size()), kWholeFileLimit);
  // Zeros from the middle of record 100's text to the middle of record
  // 103's: records 101 and 102 are lost, 103 too (its head is zeros).
  const int64_t from = starts[100] + 200;
  const int64_t to = starts[103] + 10;
  std::fill(data.begin() + from, data.begin() + to, '\0');
  ThreadScan recovered = scan(data, ScanMode::Recover);
  ASSERT_EQ(recovered.table.messageCount, 297);
  for (int i : {101, 102, 103}) {
    EXPECT_LT(findMessage(recovered.table, 10 + i), 0) << i;
  }
  EXPECT_GE(findMessage(recovered.table, 10 + 104), 0);
  ASSERT_EQ(recovered.table.damage.skipped.size(), 1u);
  EXPECT_EQ(recovered.table.damage.skipped[0].afterRecord, starts[100]);
  EXPECT_EQ(
      recovered.table.damage.skipped[0].at + recovered.table.damage.skipped[0].count,
      starts[104]);
  expectSoundAndApart(data, recovered.table);
}

}  // namespace
}  // namespace kestron::testing
