#include "store/thread_item.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "store/message_body.h"

namespace kestron {
namespace {

// Records further apart than this are fetched by reads of their own: the
// bytes between them would cost more to copy than one more system call.
constexpr int64_t kLargestGapReadThrough = 16 * 1024;

// The fields before the text; the text's stated length, or none when not
// even the record's first length can be read any more. `readString(i)`
// reads the i-th counted string and gives it its place in `item`.
template <typename Item, typename ReadString>
std::optional<int16_t> readMessageFields(StoreReader& reader, int32_t recordPosition,
                                         Item& item, ReadString readString) {
  reader.seek(recordPosition);
  reader.read16();  // the header length; the fields are read in sequence
  if (reader.atEnd()) return std::nullopt;
  item.messageNumber = reader.read32();
  item.parentNumber = reader.read32();
  reader.skip(8);
  reader.skip(1);
  item.posted = reader.readTimestamp();
  reader.skip(6);
  readString(item.fromName);
  readString(item.fromAddress);
  readString(item.toName);
  readString(item.toAddress);
  item.flags = reader.readByte();
  return reader.read16();
}

// The fields before the text decoded at once from the window's bytes when
// the window holds them all, as it does for nearly every record once
// fetched: the values and views the field readers give, the reader left
// behind the fields as they leave it. Gives the text's stated length, or
// none, with nothing read or changed, when the window holds fewer.
std::optional<int16_t> lendFieldsInWindow(StoreReader& reader, int32_t recordPosition,
                                          LentThreadMessage& item) {
  // The record's length, the two numbers, 9 bytes passed over, the date
  // and 6 more bytes passed over.
  constexpr size_t kFixedFields = 31;
  reader.seek(recordPosition);
  std::span<const uint8_t> bytes = reader.windowAhead();
  if (bytes.size() < kFixedFields) return std::nullopt;
  std::string_view strings[4];
  size_t at = kFixedFields;
  for (std::string_view& text : strings) {
    if (at >= bytes.size() || at + 1 + bytes[at] > bytes.size()) return std::nullopt;
    text = {reinterpret_cast<const char*>(bytes.data() + at + 1), bytes[at]};
    at += 1 + static_cast<size_t>(bytes[at]);
  }
  // The flags and the text's length.
  if (at + 3 > bytes.size()) return std::nullopt;
  auto number = [&bytes](size_t from) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[from]) |
                                (static_cast<uint32_t>(bytes[from + 1]) << 8) |
                                (static_cast<uint32_t>(bytes[from + 2]) << 16) |
                                (static_cast<uint32_t>(bytes[from + 3]) << 24));
  };
  item.messageNumber = number(2);
  item.parentNumber = number(6);
  std::memcpy(item.posted.data(), bytes.data() + 19, item.posted.size());
  item.fromName = strings[0];
  item.fromAddress = strings[1];
  item.toName = strings[2];
  item.toAddress = strings[3];
  item.flags = bytes[at];
  auto textLength =
      static_cast<int16_t>(static_cast<uint16_t>(bytes[at + 1] | (bytes[at + 2] << 8)));
  reader.skip(static_cast<int64_t>(at + 3));
  return textLength;
}

std::optional<int16_t> readMessageFields(StoreReader& reader, int32_t recordPosition,
                                         ThreadMessageItem& item) {
  return readMessageFields(reader, recordPosition, item, [&reader](std::string& text) {
    reader.readCountedString(text);
  });
}

}  // namespace

bool readThreadMessage(StoreReader& reader, int32_t recordPosition,
                       ThreadMessageItem& item) {
  std::optional<int16_t> textLength = readMessageFields(reader, recordPosition, item);
  if (!textLength) return false;
  readMessageBody(reader, *textLength, item.text);
  return true;
}

ThreadItem::ThreadItem(StoreReader& reader, const StoreHeader& header, ThreadTable table)
    : reader_(reader), header_(header), table_(std::move(table)) {}

void ThreadItem::findRecordEnds() {
  const std::vector<int32_t>& positions = table_.recordPosition;
  recordEnds_.clear();
  recordEnds_.reserve(positions.size());
  if (std::is_sorted(positions.begin(), positions.end())) {
    // In number order the records mostly stand in file order already: the
    // next greater position is found walking back once.
    recordEnds_.resize(positions.size());
    int64_t greater = reader_.size();
    for (size_t k = positions.size(); k-- > 0;) {
      if (k + 1 < positions.size() && positions[k] < positions[k + 1])
        greater = positions[k + 1];
      recordEnds_[k] = greater;
    }
    return;
  }
  std::vector<int32_t> inFile = positions;
  std::sort(inFile.begin(), inFile.end());
  for (int32_t position : positions) {
    auto next = std::upper_bound(inFile.begin(), inFile.end(), position);
    recordEnds_.push_back(next == inFile.end() ? reader_.size() : *next);
  }
}

void ThreadItem::fetchFrom(size_t entry) {
  const std::vector<int32_t>& positions = table_.recordPosition;
  if (recordEnds_.size() != positions.size()) findRecordEnds();
  int64_t start = positions[entry];
  int64_t end = recordEnds_[entry];
  if (reader_.holds(start, end - start)) return;
  for (size_t k = entry + 1; k < positions.size(); ++k) {
    int64_t at = positions[k];
    int64_t atEnd = recordEnds_[k];
    if (at < start || at > end + kLargestGapReadThrough ||
        atEnd - start > reader_.windowCapacity()) {
      break;
    }
    end = std::max(end, atEnd);
  }
  reader_.readAhead(start, end - start);
}

const LentThreadMessage* ThreadItem::messageInPlace(size_t entry) {
  fetchFrom(entry);
  int64_t loads = reader_.windowLoads();
  // A string the window does not hold is read into the message's own.
  std::string* storage[] = {&message_.fromName, &message_.fromAddress, &message_.toName,
                            &message_.toAddress};
  size_t next = 0;
  std::optional<int16_t> textLength =
      lendFieldsInWindow(reader_, table_.recordPosition[entry], lent_);
  if (!textLength) {
    textLength = readMessageFields(reader_, table_.recordPosition[entry], lent_,
                                   [this, &storage, &next](std::string_view& text) {
                                     text = reader_.lendCountedString(*storage[next++]);
                                   });
  }
  if (!textLength) return nullptr;
  lent_.text = lendMessageBody(reader_, *textLength, message_.text);
  if (reader_.windowLoads() != loads) {
    // The record did not lie in the window whole, so what was lent before
    // a window was loaded is gone: the message is read again as a copy.
    // Once fetched, a record always fits the window; this is for records
    // whose stated lengths run past where they end.
    if (!readThreadMessage(reader_, table_.recordPosition[entry], message_)) {
      return nullptr;
    }
    lent_.fromName = message_.fromName;
    lent_.fromAddress = message_.fromAddress;
    lent_.toName = message_.toName;
    lent_.toAddress = message_.toAddress;
    lent_.text = message_.text;
  }
  return &lent_;
}

}  // namespace kestron
