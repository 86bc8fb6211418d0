#include "store/thread_item.h"

#include <algorithm>
#include <utility>

#include "store/message_body.h"

namespace kestron {
namespace {

// Records further apart than this are fetched by reads of their own: the
// bytes between them would cost more to copy than one more system call.
constexpr int64_t kLargestGapReadThrough = 16 * 1024;

}  // namespace

std::optional<ThreadMessageItem> readThreadMessage(StoreReader& reader,
                                                   int32_t recordPosition) {
  reader.seek(recordPosition);
  reader.read16();  // the header length; the fields are read in sequence
  if (reader.atEnd()) return std::nullopt;
  ThreadMessageItem item;
  item.messageNumber = reader.read32();
  item.parentNumber = reader.read32();
  reader.skip(8);
  reader.skip(1);
  item.posted = reader.readTimestamp();
  reader.skip(6);
  item.fromName = reader.readCountedString();
  item.fromAddress = reader.readCountedString();
  item.toName = reader.readCountedString();
  item.toAddress = reader.readCountedString();
  item.flags = reader.readByte();
  int16_t textLength = reader.read16();
  item.text = readMessageBody(reader, textLength);
  return item;
}

ThreadItem::ThreadItem(StoreReader& reader, const StoreHeader& header,
                       ThreadTable table)
    : reader_(reader),
      header_(header),
      table_(std::move(table)),
      filePositions_(table_.recordPosition) {
  std::sort(filePositions_.begin(), filePositions_.end());
}

int64_t ThreadItem::recordEnd(int64_t position) const {
  auto next = std::upper_bound(filePositions_.begin(), filePositions_.end(),
                               position);
  return next == filePositions_.end() ? reader_.size() : *next;
}

void ThreadItem::fetchFrom(size_t entry) {
  const std::vector<int32_t>& positions = table_.recordPosition;
  int64_t start = positions[entry];
  int64_t end = recordEnd(start);
  if (reader_.holds(start, end - start)) return;
  for (size_t k = entry + 1; k < positions.size(); ++k) {
    int64_t at = positions[k];
    int64_t atEnd = recordEnd(at);
    if (at < start || at > end + kLargestGapReadThrough ||
        atEnd - start > kWindowSize) {
      break;
    }
    end = std::max(end, atEnd);
  }
  reader_.readAhead(start, end - start);
}

std::optional<ThreadMessageItem> ThreadItem::message(size_t entry) {
  fetchFrom(entry);
  return readThreadMessage(reader_, table_.recordPosition[entry]);
}

}  // namespace kestron
