#include "store/thread_table.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "store/store_reader.h"
#include "store/thread_record.h"

namespace kestron {
namespace {

// A body longer than this is stepped over by positioning, and only the
// head of the next record is read: one more system call costs less than
// copying that many bytes that nobody looks at. Shorter bodies are read
// through, a window at a time.
constexpr int64_t kReadThroughLimit = 16 * 1024;
// Enough for the head of a record with names of usual length; a longer
// head is completed by the window read its next field causes.
constexpr int64_t kRecordHeadBytes = 256;

// The record fields the scan keeps for one distinct message.
struct ScannedRecord {
  int32_t messageNumber;
  int32_t recordPosition;
  int32_t parentNumber;
};

// The message numbers found so far, for the duplicate test: an open table
// with room for twice the most numbers a thread may hold, allocated once
// per thread, so a record costs no allocation. A slot's number is read
// only once the slot is used, so only the flags start cleared.
class NumberSet {
 public:
  NumberSet()
      : slots_(std::make_unique_for_overwrite<int32_t[]>(kSlots)), used_(kSlots, 0) {}
  // False when `number` was there already.
  bool insert(int32_t number) {
    size_t at = (static_cast<uint32_t>(number) * 2654435761u) >> (32 - kBits);
    while (used_[at] != 0) {
      if (slots_[at] == number) return false;
      at = (at + 1) & (kSlots - 1);
    }
    used_[at] = 1;
    slots_[at] = number;
    return true;
  }

 private:
  static constexpr int kBits = 13;
  static constexpr size_t kSlots = size_t{1} << kBits;
  static_assert(kSlots >= 2 * kMaximumThreadMessages + 1,
                "a probe always finds a free slot");
  std::unique_ptr<int32_t[]> slots_;
  std::vector<uint8_t> used_;
};

struct ScanResult {
  std::vector<ScannedRecord> records;
  bool tooManyMessages = false;
};

// Steps over the preamble; false when its length is negative, which leaves
// the thread without records.
bool skipPreamble(StoreReader& reader) {
  int16_t length = reader.read16();
  if (length < 0) return false;
  reader.skip(length);
  return true;
}

// Walks the records from offset to offset, keeping the first record of each
// message number. A negative length, or one that would not move the walk
// forward, ends it after the record in hand. Each record is decoded where
// the reader's window holds it; the reader is left behind the last field
// the walk took, as reads of those fields would leave it.
ScanResult scanRecords(StoreReader& reader, int64_t fileLength) {
  ScanResult result;
  if (!skipPreamble(reader)) return result;
  NumberSet seen;
  result.records.reserve(64);
  int64_t start = reader.position();
  // Where the last field the walk took ends.
  int64_t readTo = start;
  while (true) {
    ThreadRecord record = ThreadRecord::inWindow(reader, start);
    if (!record.holds(ThreadRecord::kHeadBytes)) {
      record = ThreadRecord::at(reader, start, ThreadRecord::kHeadBytes);
    }
    if (!record.exists()) {
      readTo = start + 2;
      break;
    }
    const ThreadRecord::Head head = record.head();
    if (seen.insert(head.messageNumber)) {
      if (result.records.size() >= static_cast<size_t>(kMaximumThreadMessages)) {
        result.tooManyMessages = true;
        result.records.clear();
        readTo = start + ThreadRecord::kHeadBytes;
        break;
      }
      result.records.push_back(
          {head.messageNumber, static_cast<int32_t>(start), head.parentNumber});
    }
    const int16_t headerLength = head.headerLength;
    if (headerLength < 0) {
      readTo = start + ThreadRecord::kHeadBytes;
      break;
    }
    if (!record.holds(headerLength + 2)) {
      record = ThreadRecord::at(reader, start, headerLength + 2);
    }
    int16_t textLength = record.textLengthAtHeaderEnd(head);
    int64_t next = start + headerLength + textLength + 2;
    if (textLength < 0 || next <= start || next + 1 >= fileLength) {
      readTo = start + headerLength + 2;
      break;
    }
    if (textLength > kReadThroughLimit) {
      reader.readAhead(next, kRecordHeadBytes);
    }
    start = next;
  }
  reader.seek(std::min(readTo, reader.size()));
  return result;
}

ThreadTable tableFromRecords(const std::vector<ScannedRecord>& records) {
  ThreadTable table;
  table.messageCount = static_cast<int32_t>(records.size());
  table.messageNumber.reserve(records.size());
  table.recordPosition.reserve(records.size());
  table.parentNumber.reserve(records.size());
  for (const ScannedRecord& r : records) {
    table.messageNumber.push_back(r.messageNumber);
    table.recordPosition.push_back(r.recordPosition);
    table.parentNumber.push_back(r.parentNumber);
  }
  table.storedParentNumber = table.parentNumber;
  return table;
}

// The numbers are distinct, so any sort gives the one ascending order;
// messages are mostly stored in that order already.
void sortByNumber(std::vector<ScannedRecord>& records) {
  auto byNumber = [](const ScannedRecord& a, const ScannedRecord& b) {
    return a.messageNumber < b.messageNumber;
  };
  if (std::is_sorted(records.begin(), records.end(), byNumber)) return;
  std::sort(records.begin(), records.end(), byNumber);
}

// Message numbers mostly run without gaps, so the entry a number would
// have there is tried first: the numbers are sorted and distinct, so an
// entry holding it is the one the search finds.
int32_t findSortedMessage(const ThreadTable& table, int32_t number) {
  const std::vector<int32_t>& numbers = table.messageNumber;
  if (!numbers.empty()) {
    int64_t guess = int64_t{number} - numbers.front();
    if (guess >= 0 && guess < static_cast<int64_t>(numbers.size()) &&
        numbers[static_cast<size_t>(guess)] == number) {
      return static_cast<int32_t>(guess);
    }
  }
  return findMessage(table, number);
}

// Cuts reply links to messages that are not in the thread and counts the
// replies of each message, with one look-up per link.
void resolveParentsAndCountReplies(ThreadTable& table) {
  table.replyCount.assign(static_cast<size_t>(table.messageCount), 0);
  for (int32_t& parent : table.parentNumber) {
    if (parent == 0) continue;
    int32_t k = findSortedMessage(table, parent);
    if (k < 0) {
      parent = 0;
    } else {
      ++table.replyCount[static_cast<size_t>(k)];
    }
  }
}

}  // namespace

ThreadScan buildThreadTable(StoreReader& reader, int64_t fileLength, bool indexOnly) {
  ScanResult scan = scanRecords(reader, fileLength);
  ThreadScan result;
  if (scan.tooManyMessages) {
    result.tooManyMessages = true;
    return result;
  }
  if (!indexOnly) sortByNumber(scan.records);
  result.table = tableFromRecords(scan.records);
  if (indexOnly) return result;
  resolveParentsAndCountReplies(result.table);
  return result;
}

int32_t findMessage(const ThreadTable& table, int32_t number) {
  const std::vector<int32_t>& numbers = table.messageNumber;
  auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
  if (found == numbers.end() || *found != number) return -1;
  return static_cast<int32_t>(found - numbers.begin());
}

}  // namespace kestron
