// How a thread's file is read: a file the reader holds whole is read by one
// call in any order; a larger one is read about once when bodies are long
// (the scan steps over them), and in few window reads when they are short;
// the messages decoded through the thread's runs of reads are the ones a
// fresh reader decodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/memory_host.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store/thread_table.h"
#include "store_builder.h"

namespace kestron {
namespace {

// Counts the positioned reads made of the file it wraps and their bytes.
class CountingFile : public InputFile {
 public:
  explicit CountingFile(std::unique_ptr<InputFile> file) : file_(std::move(file)) {}
  int64_t size() const override { return file_->size(); }
  int64_t currentSize() override { return file_->currentSize(); }
  std::string failureReason() const override { return file_->failureReason(); }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    int64_t n = file_->readAt(offset, buffer, count);
    ++reads;
    if (n > 0) bytes += n;
    return n;
  }
  int64_t reads = 0;
  int64_t bytes = 0;

 private:
  std::unique_ptr<InputFile> file_;
};

std::string threadFile(int messages, size_t bodyLength, uint32_t seed,
                       int overrunEvery = 0) {
  std::mt19937 random(seed);
  testing::Thread t;
  t.header.subject = "Reads";
  for (int i = 0; i < messages; ++i) {
    testing::ThreadMessage m;
    m.number = 100 + i;
    m.parent =
        i == 0 ? 0 : 100 + static_cast<int32_t>(random() % static_cast<uint32_t>(i));
    m.fromName = "Sender " + std::to_string(i);
    m.toName = "All";
    m.text = std::string(bodyLength, static_cast<char>('a' + i % 26));
    // A record whose stated text length runs on into the records behind.
    if (overrunEvery > 0 && i % overrunEvery == overrunEvery - 1)
      m.textLengthOverride = 30000;
    t.messages.push_back(std::move(m));
  }
  return testing::buildThread(t);
}

struct ReadCount {
  int64_t reads;
  int64_t bytes;
  int64_t size;
};

// Scans the thread and reads every message in number order, or in a
// shuffled order as scattered as a tree order can be; each message must
// equal the one a fresh reader decodes from its record.
ReadCount readThread(const std::string& bytes, bool shuffled) {
  MemoryHost host;
  host.addFile("T.DAT", bytes);
  CountingFile file(host.openInput("T.DAT"));
  StoreReader reader(file);
  std::optional<StoreHeader> header = readStoreHeader(reader, file.size());
  EXPECT_TRUE(header.has_value());
  ThreadScan scan = buildThreadTable(reader, file.size(), false);
  if (shuffled) {
    ThreadTable& table = scan.table;
    std::mt19937 random(7);
    for (size_t k = table.recordPosition.size(); k > 1; --k) {
      size_t other = random() % k;
      std::swap(table.recordPosition[k - 1], table.recordPosition[other]);
      std::swap(table.replyCount[k - 1], table.replyCount[other]);
    }
  }
  std::vector<int64_t> positions = scan.table.recordPosition;
  ThreadItem thread(reader, *header, std::move(scan.table));

  auto fresh = host.openInput("T.DAT");
  StoreReader freshReader(*fresh);
  ThreadMessageItem expected;
  for (size_t j = 0; j < positions.size(); ++j) {
    EXPECT_TRUE(readThreadMessage(freshReader, positions[j], expected));
    const LentThreadMessage* lent = thread.messageInPlace(j);
    EXPECT_NE(lent, nullptr) << j;
    if (lent == nullptr) break;
    EXPECT_EQ(lent->messageNumber, expected.messageNumber) << j;
    EXPECT_EQ(lent->parentNumber, expected.parentNumber) << j;
    EXPECT_EQ(lent->posted, expected.posted) << j;
    EXPECT_EQ(lent->flags, expected.flags) << j;
    EXPECT_EQ(lent->fromName, expected.fromName) << j;
    EXPECT_EQ(lent->fromAddress, expected.fromAddress) << j;
    EXPECT_EQ(lent->toName, expected.toName) << j;
    EXPECT_EQ(lent->toAddress, expected.toAddress) << j;
    EXPECT_EQ(std::string(lent->text.data(), lent->text.size()), expected.text) << j;
  }
  return {file.reads, file.bytes, file.size()};
}

TEST(ThreadReads, AFileHeldWholeIsReadByOneCallInEitherOrder) {
  std::string bytes = threadFile(1000, 1500, 4);
  ASSERT_LE(static_cast<int64_t>(bytes.size()), kWholeFileLimit);
  for (bool shuffled : {false, true}) {
    ReadCount count = readThread(bytes, shuffled);
    EXPECT_EQ(count.reads, 1) << shuffled;
    EXPECT_EQ(count.bytes, count.size) << shuffled;
  }
}

// The files of the following tests are too large to be held whole.
TEST(ThreadReads, LongBodiesAreReadOnceInEitherOrder) {
  std::string bytes = threadFile(250, 20000, 1);
  ASSERT_GT(static_cast<int64_t>(bytes.size()), kWholeFileLimit);
  for (bool shuffled : {false, true}) {
    ReadCount count = readThread(bytes, shuffled);
    // The scan reads the head of each record, the messages their records.
    EXPECT_LE(count.bytes, count.size * 105 / 100) << shuffled;
    EXPECT_LE(count.reads, 2 * 250 + 2) << shuffled;
  }
}

TEST(ThreadReads, ShortBodiesInNumberOrderTakeAWindowPerRead) {
  std::string bytes = threadFile(3000, 1500, 2);
  ASSERT_GT(static_cast<int64_t>(bytes.size()), kWholeFileLimit);
  ReadCount count = readThread(bytes, false);
  int64_t windows = (count.size + kWindowSize - 1) / kWindowSize;
  // The scan reads through, then the messages in runs of a window.
  EXPECT_LE(count.reads, 2 * windows + 4);
  EXPECT_LE(count.bytes, 2 * count.size + kWindowSize);
}

TEST(ThreadReads, ScatteredShortBodiesReadEachRecordOnce) {
  std::string bytes = threadFile(3000, 1500, 3);
  ASSERT_GT(static_cast<int64_t>(bytes.size()), kWholeFileLimit);
  ReadCount count = readThread(bytes, true);
  // Each message at most one read of about its record, and the gaps
  // between records read together stay short.
  int64_t windows = (count.size + kWindowSize - 1) / kWindowSize;
  EXPECT_LE(count.reads, windows + 3000 + 2);
  EXPECT_LE(count.bytes, count.size + count.size * 3 / 2);
}

TEST(ThreadReads, TextsStatedLongerThanTheirRecordsReadAsAFreshReaderReadsThem) {
  // Some of these texts run past the window that holds their record's
  // start, so the window is loaded again while the message is read.
  std::string bytes = threadFile(3000, 1500, 5, 17);
  ASSERT_GT(static_cast<int64_t>(bytes.size()), kWholeFileLimit);
  for (bool shuffled : {false, true}) readThread(bytes, shuffled);
}

// A file that ends inside its last record, at every byte from the
// record's start to a few bytes into its text: each message the thread
// lends is the one a fresh reader of the same bytes decodes, or both find
// none, wherever the file ends among the fields the window holds.
TEST(ThreadReads, AFileEndingInsideTheLastRecordReadsAsAFreshReaderReadsIt) {
  const std::string whole = threadFile(3, 40, 6);
  MemoryHost wholeHost;
  wholeHost.addFile("T.DAT", whole);
  auto wholeFile = wholeHost.openInput("T.DAT");
  StoreReader wholeReader(*wholeFile);
  std::optional<StoreHeader> header = readStoreHeader(wholeReader, wholeFile->size());
  ASSERT_TRUE(header.has_value());
  const ThreadTable table = buildThreadTable(wholeReader, wholeFile->size(), false).table;
  ASSERT_EQ(table.recordPosition.size(), 3u);
  const auto last = static_cast<size_t>(table.recordPosition[2]);
  for (size_t end = last; end <= std::min(whole.size(), last + 80); ++end) {
    MemoryHost host;
    host.addFile("T.DAT", whole.substr(0, end));
    auto file = host.openInput("T.DAT");
    StoreReader reader(*file);
    ThreadItem thread(reader, *header, table);
    auto freshFile = host.openInput("T.DAT");
    StoreReader freshReader(*freshFile);
    for (size_t j = 0; j < table.recordPosition.size(); ++j) {
      ThreadMessageItem expected;
      bool found = readThreadMessage(freshReader, table.recordPosition[j], expected);
      const LentThreadMessage* lent = thread.messageInPlace(j);
      ASSERT_EQ(lent != nullptr, found) << end << " " << j;
      if (lent == nullptr) continue;
      EXPECT_EQ(lent->messageNumber, expected.messageNumber) << end << " " << j;
      EXPECT_EQ(lent->parentNumber, expected.parentNumber) << end << " " << j;
      EXPECT_EQ(lent->posted, expected.posted) << end << " " << j;
      EXPECT_EQ(lent->flags, expected.flags) << end << " " << j;
      EXPECT_EQ(lent->fromName, expected.fromName) << end << " " << j;
      EXPECT_EQ(lent->fromAddress, expected.fromAddress) << end << " " << j;
      EXPECT_EQ(lent->toName, expected.toName) << end << " " << j;
      EXPECT_EQ(lent->toAddress, expected.toAddress) << end << " " << j;
      EXPECT_EQ(std::string(lent->text.data(), lent->text.size()), expected.text)
          << end << " " << j;
    }
  }
}

}  // namespace
}  // namespace kestron
