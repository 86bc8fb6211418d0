// A forum thread as its document walks it: the common header, the table of
// the thread scan and the messages, each decoded from its record only when
// the document asks for it, so a thread of any size holds one message's
// text at a time. The records are fetched in runs: a message whose record
// is not in the reader's window brings in, with one read, the records of
// the messages written after it that stand close behind it in the file.
#ifndef KESTRON_STORE_THREAD_ITEM_H_
#define KESTRON_STORE_THREAD_ITEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/store_reader.h"
#include "store/thread_record.h"
#include "store/thread_table.h"

namespace kestron {

struct StoreHeader;

// Decodes the record at `recordPosition` into `message`, whose strings keep
// their storage from the message before; false when not even its first
// length can be read any more.
bool readThreadMessage(StoreReader& reader, int64_t recordPosition,
                       ThreadMessageItem& message);

class ThreadItem {
 public:
  ThreadItem(StoreReader& reader, const StoreHeader& header, ThreadTable table);

  const StoreHeader& header() const { return header_; }
  // The table may be put into tree order before the messages are read.
  ThreadTable& table() { return table_; }
  // The message of table entry `entry`, its strings and text not copied:
  // they are lent from the reader's window where the record lies there
  // whole (else from the thread's copy of the message) until the next call,
  // with the reader's rule for the text: bytes changed in it are put back
  // before then. A text that recovery ended early (the table's damage)
  // ends there. Null when the record can no longer be read.
  const LentThreadMessage* messageInPlace(size_t entry);

 private:
  // For every entry, where its record ends at the latest: where the next
  // record of the table begins in the file, or the file's end. Taken when
  // the first message is read, once the table has its final order.
  void findRecordEnds();
  // Brings the record of `entry`, and those of the entries after it that
  // follow it closely in the file, into the reader's window.
  void fetchFrom(size_t entry);

  StoreReader& reader_;
  const StoreHeader& header_;
  ThreadTable table_;
  std::vector<int64_t> recordEnds_;
  ThreadMessageItem message_;
  LentThreadMessage lent_;
};

}  // namespace kestron

#endif  // KESTRON_STORE_THREAD_ITEM_H_
