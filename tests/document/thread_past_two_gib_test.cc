// A thread whose last message stands past 2 GiB: a message's first record
// followed by 65,500 records repeating its number (each with a text of
// 32,767 bytes), then a second message. Repeated records do not count
// towards the table's room, so such a file is within the format; the
// second message's record position does not fit 32 bits. The file is made
// up by an input that computes its bytes (no 2 GiB are written anywhere),
// and both the plain and the recovering scan, and the document written
// from either, hold both messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "document/thread_document.h"
#include "platform/host.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store/thread_table.h"
#include "store_builder.h"
#include "text/document_settings.h"
#include "thread_test_support.h"

namespace kestron::testing {
namespace {

// The header and preamble, then `repeats` + 1 records of message 1 (the
// first and its repetitions, the same bytes each), then message 2.
class RepeatingThreadFile : public InputFile {
 public:
  explicit RepeatingThreadFile(int64_t repeats) {
    ByteBuilder head;
    Header header;
    header.itemType = 3;
    header.forumName = "Gardening";
    header.sectionName = "Roses";
    header.subject = "Long";
    appendHeader(head, header);
    head.i16(0);
    head_ = head.bytes();
    ThreadMessage first;
    first.number = 1;
    first.fromName = "Ann";
    first.toName = "All";
    first.text = std::string(32767, 'a');
    ByteBuilder record;
    appendThreadRecord(record, first);
    record_ = record.bytes();
    ThreadMessage last;
    last.number = 2;
    last.parent = 1;
    last.fromName = "Bob";
    last.toName = "Ann";
    last.text = "The last message.";
    ByteBuilder tail;
    appendThreadRecord(tail, last);
    tail_ = tail.bytes();
    lastAt_ = static_cast<int64_t>(head_.size()) +
              (repeats + 1) * static_cast<int64_t>(record_.size());
  }
  int64_t lastAt() const { return lastAt_; }
  int64_t size() const override { return lastAt_ + static_cast<int64_t>(tail_.size()); }
  int64_t currentSize() override { return size(); }
  std::string failureReason() const override { return {}; }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count < 0 || offset >= size()) return 0;
    count = std::min(count, size() - offset);
    for (int64_t done = 0; done < count;) {
      const int64_t at = offset + done;
      const std::string* part = &head_;
      int64_t within = at;
      if (at >= lastAt_) {
        part = &tail_;
        within = at - lastAt_;
      } else if (at >= static_cast<int64_t>(head_.size())) {
        part = &record_;
        within = (at - static_cast<int64_t>(head_.size())) %
                 static_cast<int64_t>(record_.size());
      }
      const int64_t n =
          std::min(count - done, static_cast<int64_t>(part->size()) - within);
      std::memcpy(buffer + done, part->data() + within, static_cast<size_t>(n));
      done += n;
    }
    return count;
  }

 private:
  std::string head_;
  std::string record_;
  std::string tail_;
  int64_t lastAt_ = 0;
};

TEST(ThreadPastTwoGiB, TheLastMessageIsFoundAndWritten) {
  RepeatingThreadFile file(65500);
  ASSERT_GT(file.lastAt(), int64_t{1} << 31);
  for (ScanMode mode : {ScanMode::Plain, ScanMode::Recover}) {
    StoreReader reader(file);
    std::optional<StoreHeader> header = readStoreHeader(reader, reader.size());
    ASSERT_TRUE(header.has_value());
    ThreadScan scan = buildThreadTable(reader, reader.size(), false, mode);
    ASSERT_EQ(scan.table.messageCount, 2);
    EXPECT_EQ(scan.table.recordPosition[1], file.lastAt());
    EXPECT_FALSE(scan.table.damage.first.found());
    ThreadItem thread(reader, *header, std::move(scan.table));
    MemoryDocument document;
    writeThreadDocument(thread, DocumentSettings{}, document.writer());
    const std::string text = document.bytes();
    EXPECT_NE(text.find("#2   Reply to #1\r\nFrom: Bob, \r\nTo:   Ann\r\n\r\n"
                        "The last message.\r\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace kestron::testing
