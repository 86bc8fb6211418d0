#include "store/thread_item.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/message_body.h"
#include "store/thread_record.h"

namespace kestron {
namespace {

// Records further apart than this are fetched by reads of their own: the
// bytes between them would cost more to copy than one more system call.
constexpr int64_t kLargestGapReadThrough = 16 * 1024;

// Decodes the fields of the record at `position` into `message`: from the
// reader's window where it holds them, as it does for nearly every record
// once fetched, else from a window loaded at the record. None when there
// is no record there.
[[gnu::always_inline]] inline std::optional<RecordText> lendFields(
    StoreReader& reader, int64_t position, LentThreadMessage& message) {
  ThreadRecord record = ThreadRecord::inWindow(reader, position);
  std::optional<RecordText> text = record.lendFields(message);
  if (!text) {
    record = ThreadRecord::at(reader, position, ThreadRecord::kLongestFields);
    text = record.lendFields(message);
  }
  if (!record.exists()) return std::nullopt;
  return text;
}

}  // namespace

bool readThreadMessage(StoreReader& reader, int64_t recordPosition,
                       ThreadMessageItem& item) {
  LentThreadMessage lent;
  std::optional<RecordText> text = lendFields(reader, recordPosition, lent);
  if (!text) return false;
  item.messageNumber = lent.messageNumber;
  item.parentNumber = lent.parentNumber;
  item.posted = lent.posted;
  item.fromName = lent.fromName;
  item.fromAddress = lent.fromAddress;
  item.toName = lent.toName;
  item.toAddress = lent.toAddress;
  item.flags = lent.flags;
  reader.seek(recordPosition + text->at());
  readMessageBody(reader, text->length, item.text);
  return true;
}

ThreadItem::ThreadItem(StoreReader& reader, const StoreHeader& header, ThreadTable table)
    : reader_(reader), header_(header), table_(std::move(table)) {}

void ThreadItem::findRecordEnds() {
  const std::vector<int64_t>& positions = table_.recordPosition;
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
  std::vector<int64_t> inFile = positions;
  std::sort(inFile.begin(), inFile.end());
  for (int64_t position : positions) {
    auto next = std::upper_bound(inFile.begin(), inFile.end(), position);
    recordEnds_.push_back(next == inFile.end() ? reader_.size() : *next);
  }
}

void ThreadItem::fetchFrom(size_t entry) {
  const std::vector<int64_t>& positions = table_.recordPosition;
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
  const int64_t position = table_.recordPosition[entry];
  std::optional<RecordText> text = lendFields(reader_, position, lent_);
  if (!text) return nullptr;
  int64_t loads = reader_.windowLoads();
  reader_.seek(position + text->at());
  int32_t length = text->length;
  if (!table_.damage.cuts.empty()) {
    if (const CutText* cut = table_.damage.cutOf(position)) {
      length = static_cast<int32_t>(
          std::clamp<int64_t>(cut->endsAt - (position + text->at()), 0, length));
    }
  }
  lent_.text = lendMessageBody(reader_, length, message_.text);
  if (reader_.windowLoads() != loads) {
    // The text did not lie in the window whole, so it was read into the
    // thread's copy, and the strings lent from the window before it was
    // loaded again are gone: they are taken again, as copies. Once
    // fetched, a record always fits the window; this is for records whose
    // stated lengths run past where they end.
    lendFields(reader_, position, lent_);
    message_.fromName = lent_.fromName;
    message_.fromAddress = lent_.fromAddress;
    message_.toName = lent_.toName;
    message_.toAddress = lent_.toAddress;
    lent_.fromName = message_.fromName;
    lent_.fromAddress = message_.fromAddress;
    lent_.toName = message_.toName;
    lent_.toAddress = message_.toAddress;
  }
  return &lent_;
}

}  // namespace kestron
