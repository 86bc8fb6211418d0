// The thread scan: walks a forum thread's records once, keeps the first
// record of each message number, and builds the ThreadTable sorted by
// number with reply links that leave the thread cut and replies counted.
#ifndef KESTRON_STORE_THREAD_TABLE_H_
#define KESTRON_STORE_THREAD_TABLE_H_

#include <cstdint>
#include <vector>

namespace kestron {

class StoreReader;

inline constexpr int32_t kMaximumThreadMessages = 3000;

// Entries are indexed from 0 here; entry i of every sequence describes the
// same message.
struct ThreadTable {
  int32_t messageCount = 0;
  std::vector<int32_t> messageNumber;
  std::vector<int32_t> recordPosition;
  std::vector<int32_t> parentNumber;
  std::vector<int16_t> replyCount;
  // The parent number each record names, as stored: parentNumber is this
  // with the links that leave the thread cut. Mail still names a parent
  // saved elsewhere.
  std::vector<int32_t> storedParentNumber;
};

struct ThreadScan {
  ThreadTable table;
  // The thread holds more distinct messages than the table has room for;
  // the table is then empty and the thread is not converted.
  bool tooManyMessages = false;
};

// `reader` stands right after the store header. Under `indexOnly` the table
// stays in file order with parents unresolved and no reply counts. The walk
// ends at the end of the data, after a record with a negative header or
// text length (that record is kept), and at once with a negative preamble
// length. It stops reading at the first message beyond the table's room.
ThreadScan buildThreadTable(StoreReader& reader, int64_t fileLength, bool indexOnly);

// The index of the entry numbered `number` in a sorted table, or -1.
int32_t findMessage(const ThreadTable& table, int32_t number);

}  // namespace kestron

#endif  // KESTRON_STORE_THREAD_TABLE_H_
