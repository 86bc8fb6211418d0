/*
 * Gives fixed answers without reading the store or the table.
 */
#include "thread/thread_table.h"

namespace kestron {

ThreadScan buildThreadTable(StoreReader& reader, int64_t fileLength,
                            bool indexOnly) {
  (void)reader; (void)fileLength; (void)indexOnly;
  return {};
}

int32_t findMessage(const ThreadTable& table, int32_t number) {
  (void)table; (void)number;
  // The tree builder files no reply under a negative entry, so such a message becomes a depth-0
  // slot.
  return -1;
}

}  // namespace kestron
