#include "store/thread_table.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "store/byte_order.h"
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
  int64_t recordPosition;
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
  ThreadDamage damage;
};

// The record at `start` with its signs decided: as the window holds it
// where that decides them, else with its longest fields loaded.
ThreadRecord decidedRecord(StoreReader& reader, int64_t start) {
  ThreadRecord record = ThreadRecord::inWindow(reader, start);
  if (record.sign()) return record;
  return ThreadRecord::at(reader, start, ThreadRecord::kLongestFields);
}

// Whether a record with this sign has fields that can be sound.
bool soundFields(DamageSign sign) {
  return sign == DamageSign::None || sign == DamageSign::TextCut;
}

// Where the thread's first record starts, or nullopt when the preamble
// leaves none; notes a preamble that cannot be sound. The reader stands on
// the preamble's length.
std::optional<int64_t> skipPreamble(StoreReader& reader, int64_t fileLength,
                                    ThreadDamage& damage) {
  const int64_t at = reader.position();
  int16_t length = reader.read16();
  if (reader.atEnd()) {
    damage.first.note(DamageSign::PreambleCut, fileLength);
    return std::nullopt;
  }
  if (length < 0) {
    damage.first.note(DamageSign::PreambleNegative, at);
    return std::nullopt;
  }
  reader.skip(length);
  if (at + 2 + length > fileLength) {
    damage.first.note(DamageSign::PreambleCut, fileLength);
    return std::nullopt;
  }
  return reader.position();
}

// The plain walk: from offset to offset as the records' lengths lead it,
// keeping the first record of each message number. A negative length, or
// one that would not move the walk forward, ends it after the record in
// hand. Each record is decoded where the reader's window holds it, and
// checked for damage until the first sign; the reader is left behind the
// last field the walk took, as reads of those fields would leave it.
void walkRecords(StoreReader& reader, int64_t fileLength, int64_t start,
                 ScanResult& result) {
  NumberSet seen;
  // Where the last field the walk took ends.
  int64_t readTo = start;
  bool checking = !result.damage.first.found();
  while (true) {
    ThreadRecord record = ThreadRecord::inWindow(reader, start);
    if (!record.holds(ThreadRecord::kHeadBytes)) {
      record = ThreadRecord::at(reader, start, ThreadRecord::kHeadBytes);
    }
    if (!record.exists()) {
      readTo = start + 2;
      break;
    }
    if (checking) {
      std::optional<DamageSign> sign = record.sign();
      if (!sign) {
        record = ThreadRecord::at(reader, start, ThreadRecord::kLongestFields);
        sign = record.sign();
      }
      if (*sign != DamageSign::None) {
        result.damage.first.note(*sign,
                                 *sign == DamageSign::TextCut ? fileLength : start);
        checking = false;
      }
    }
    const ThreadRecord::Head head = record.head();
    if (seen.insert(head.messageNumber)) {
      if (result.records.size() >= static_cast<size_t>(kMaximumThreadMessages)) {
        result.tooManyMessages = true;
        result.records.clear();
        readTo = start + ThreadRecord::kHeadBytes;
        break;
      }
      result.records.push_back({head.messageNumber, start, head.parentNumber});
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
}

// Whether a record found at `start` by searching is one: its fields are
// sound, and so are those of the record its lengths lead to, or it ends
// exactly where the file does. One that nothing behind it confirms (the
// file's end cuts its text, or damage follows it) is taken when it also
// reads as a message: its posting time a clock reading, its number above
// 0, its parent none or another message of a number of 0 or more.
bool confirmed(StoreReader& reader, int64_t fileLength, int64_t start,
               const ThreadRecord& record, DamageSign sign) {
  const ThreadRecord::Head head = record.head();
  const bool readsAsMessage = record.postedIsClockReading() && head.messageNumber > 0 &&
                              head.parentNumber >= 0 &&
                              head.parentNumber != head.messageNumber;
  if (sign == DamageSign::TextCut) return readsAsMessage;
  const int64_t end = start + record.statedEnd();
  if (end == fileLength) return true;
  if (fileLength - end >= 2 && soundFields(*decidedRecord(reader, end).sign())) {
    return true;
  }
  return readsAsMessage;
}

// The first position from `from` on where a confirmed record starts, or
// nullopt when none does before the file's end. Most positions are told
// by their first two bytes: a header length a sound record cannot state.
std::optional<int64_t> nextSoundRecord(StoreReader& reader, int64_t fileLength,
                                       int64_t from) {
  int64_t at = from;
  while (fileLength - at >= 2) {
    std::span<const uint8_t> held = reader.bytesAt(at, ThreadRecord::kLongestFields);
    if (held.size() < 2) return std::nullopt;  // a read failed; the reader knows
    // Positions whose fields the held bytes decide: all of them where the
    // bytes reach the file's end.
    const bool toTheEnd = at + static_cast<int64_t>(held.size()) >= fileLength;
    if (!toTheEnd && static_cast<int64_t>(held.size()) < ThreadRecord::kLongestFields) {
      return std::nullopt;
    }
    const size_t last =
        toTheEnd ? held.size() - 2 : held.size() - ThreadRecord::kLongestFields;
    const int64_t loads = reader.windowLoads();
    size_t i = 0;
    for (; i <= last; ++i) {
      const int16_t length = littleEndian16(held.data() + i);
      if (length < ThreadRecord::kShortestHeader ||
          length > ThreadRecord::kLongestHeader) {
        continue;
      }
      const int64_t start = at + static_cast<int64_t>(i);
      const ThreadRecord record(held.subspan(i), fileLength - start);
      const DamageSign sign = *record.sign();
      if (!soundFields(sign)) continue;
      if (confirmed(reader, fileLength, start, record, sign)) return start;
      // The look at the record behind may have moved the window.
      if (reader.windowLoads() != loads) {
        ++i;
        break;
      }
    }
    at += static_cast<int64_t>(std::max<size_t>(i, 1));
  }
  return std::nullopt;
}

// Where the remains of a damaged record begin, behind the text at
// `textAt` of the last sound record and in front of the next sound record
// at `next` (or the file's end): a text length whose text ends exactly at
// `next` (the text of a record whose head the damage hit), behind flags of
// a value the format gives them, is looked for, no further behind the last
// text's stated end than the longest fields reach. The record's
// head begins where a header length points at it. Where the damage took
// that: at the record the walk met at `missed` (the last text's stated
// end), when its header length reaches the text length, as a record
// damaged inside its head does; else at the last start of four strings
// without line ends that end at its flags; else at its flags. Nullopt
// when there is no such text length.
std::optional<int64_t> remainsOfRecord(StoreReader& reader, int64_t textAt,
                                       int64_t textEnd, int64_t next, int64_t missed,
                                       int16_t missedHeaderLength) {
  const int64_t reach = std::min(next, textEnd + ThreadRecord::kLongestFields) - textAt;
  if (reach < 3) return std::nullopt;
  // The window may hold more than that: only those bytes are looked at.
  std::span<const uint8_t> bytes = reader.bytesAt(textAt, reach);
  const int64_t held = std::min<int64_t>(static_cast<int64_t>(bytes.size()), reach);
  // Behind flags of the values the format gives them (text bytes are
  // not below 8, so that a text's letters are not taken for a length).
  int64_t lengthAt = -1;
  for (int64_t i = 1; i + 2 <= held; ++i) {
    const int16_t length = littleEndian16(bytes.data() + i);
    if (length >= 0 && textAt + i + 2 + length == next &&
        bytes[static_cast<size_t>(i - 1)] < 8) {
      lengthAt = i;
      break;
    }
  }
  if (lengthAt < 0) return std::nullopt;
  // A header length that points at the text length: the record's first
  // byte (text bytes never state one, their second byte is above 4).
  for (int64_t from = std::max<int64_t>(0, lengthAt - ThreadRecord::kLongestHeader);
       from + ThreadRecord::kShortestHeader <= lengthAt; ++from) {
    if (littleEndian16(bytes.data() + from) == lengthAt - from) return textAt + from;
  }
  const int64_t lengthAtInFile = textAt + lengthAt;
  if (missedHeaderLength >= ThreadRecord::kShortestHeader &&
      missedHeaderLength <= ThreadRecord::kLongestHeader && missed < lengthAtInFile &&
      lengthAtInFile <= missed + missedHeaderLength) {
    return missed;
  }
  const int64_t flagsAt = lengthAt - 1;
  // The last start of four strings that end at the flags and hold no line
  // end, as names and addresses do not (positions inside the strings
  // overshoot the flags; a walk over the last text meets its line ends).
  for (int64_t from = flagsAt - 4; from >= 0 && from >= flagsAt - 4 * 256; --from) {
    int64_t at = from;
    int strings = 0;
    bool lineEnd = false;
    for (; strings < 4 && at < flagsAt; ++strings) {
      const int64_t end = std::min(flagsAt, at + 1 + bytes[static_cast<size_t>(at)]);
      for (int64_t k = at + 1; k < end; ++k) {
        lineEnd = lineEnd || bytes[static_cast<size_t>(k)] == '\n' ||
                  bytes[static_cast<size_t>(k)] == '\r';
      }
      at += 1 + bytes[static_cast<size_t>(at)];
    }
    if (strings == 4 && at == flagsAt && !lineEnd) return textAt + from;
  }
  return textAt + flagsAt;
}

// The bytes [at, at + count) skipped behind the record at `afterRecord`.
void noteSkipped(ThreadDamage& damage, int64_t afterRecord, int64_t at, int64_t count) {
  if (count <= 0) return;
  if (!damage.skipped.empty() && damage.skipped.back().afterRecord == afterRecord) {
    damage.skipped.back().count += count;
    ++damage.skipped.back().places;
    return;
  }
  damage.skipped.push_back({afterRecord, at, count, 1});
}

// The last sound record the recovering walk took.
struct SoundRecord {
  int64_t start = 0;
  int64_t textAt = 0;
  int64_t statedEnd = 0;
  bool shown = false;  // in the table: the first record of its number
};

// The recovering walk: every sound record once, the damage between them
// skipped. A search for the next sound record starts in the text of the
// last sound record (whose stated length may have been raised, or whose
// text lost bytes, so that the next record begins inside it), or at the
// preamble's first byte. Each position is searched at most once, so the
// walk is as long as the file.
void recoverRecords(StoreReader& reader, int64_t fileLength,
                    std::optional<int64_t> firstRecord, int64_t preambleData,
                    ScanResult& result) {
  ThreadDamage& damage = result.damage;
  NumberSet seen;
  std::optional<SoundRecord> last;
  int64_t lastShown = -1;
  // Resynchronises behind damage met at `missed` (where the walk stood):
  // the next sound record, or nullopt at the file's end. The last sound
  // record's text ends at the record found, or before the remains of one
  // the damage cut into; the bytes up to the record found are skipped.
  auto resync = [&](int64_t missed) -> std::optional<int64_t> {
    std::optional<int64_t> found =
        nextSoundRecord(reader, fileLength, last ? last->textAt : preambleData);
    const int64_t to = found ? *found : fileLength;
    if (!last) {
      noteSkipped(damage, lastShown, missed, to - missed);
      return found;
    }
    int64_t textEnd = std::min(last->statedEnd, to);
    // The remains of a damaged record end at the next record, or at the
    // file's end.
    const int16_t missedHeaderLength =
        fileLength - missed >= 2 ? decidedRecord(reader, missed).headerLength() : 0;
    std::optional<int64_t> remains =
        remainsOfRecord(reader, last->textAt, textEnd, to, missed, missedHeaderLength);
    if (remains && *remains < textEnd) textEnd = *remains;
    if (last->shown && textEnd < last->statedEnd) {
      if (textEnd == fileLength) {
        damage.cuts.push_back(
            {last->start, textEnd, last->statedEnd - fileLength, false});
      } else {
        damage.cuts.push_back({last->start, textEnd, 0, true});
      }
    }
    noteSkipped(damage, lastShown, textEnd, to - textEnd);
    return found;
  };
  std::optional<int64_t> at = firstRecord;
  if (!at) at = resync(preambleData);
  while (at && fileLength - *at >= 2) {
    const int64_t start = *at;
    const ThreadRecord record = decidedRecord(reader, start);
    const DamageSign sign = *record.sign();
    if (!soundFields(sign)) {
      damage.first.note(sign, start);
      at = resync(start);
      continue;
    }
    const ThreadRecord::Head head = record.head();
    const bool shown = seen.insert(head.messageNumber);
    if (shown) {
      if (result.records.size() >= static_cast<size_t>(kMaximumThreadMessages)) {
        result.tooManyMessages = true;
        result.records.clear();
        return;
      }
      result.records.push_back({head.messageNumber, start, head.parentNumber});
      lastShown = start;
    }
    last = SoundRecord{start, start + head.headerLength + 2, start + record.statedEnd(),
                       shown};
    if (sign == DamageSign::TextCut) {
      // A raised text length, or a file cut inside the text: a sound
      // record inside the text tells the first.
      at = resync(last->statedEnd);
      if (at) {
        damage.first.note(DamageSign::TextOverlapsRecord, last->textAt - 2);
      } else {
        damage.first.note(DamageSign::TextCut, fileLength);
      }
      continue;
    }
    // A long text is stepped over, as the plain walk does.
    if (last->statedEnd - last->textAt > kReadThroughLimit) {
      reader.readAhead(last->statedEnd, kRecordHeadBytes);
    }
    at = last->statedEnd;
  }
  reader.seek(reader.size());
}

ScanResult scanRecords(StoreReader& reader, int64_t fileLength, ScanMode mode) {
  ScanResult result;
  // The common header's strings came up short: the file ends inside them.
  if (reader.endMet()) result.damage.first.note(DamageSign::HeaderCut, fileLength);
  const int64_t preambleAt = reader.position();
  std::optional<int64_t> first = skipPreamble(reader, fileLength, result.damage);
  result.records.reserve(64);
  if (mode == ScanMode::Recover) {
    recoverRecords(reader, fileLength, first, preambleAt + 2, result);
  } else if (first) {
    walkRecords(reader, fileLength, *first, result);
  }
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

// Whether a recovering walk from `dataAt` finds a sound record that the
// plain walk's `records` lack; the reader's position is kept.
bool recoveryFindsMore(StoreReader& reader, int64_t fileLength, int64_t dataAt,
                       const std::vector<ScannedRecord>& records) {
  const int64_t position = reader.position();
  reader.seek(dataAt);
  ScanResult recovered = scanRecords(reader, fileLength, ScanMode::Recover);
  reader.seek(position);
  std::vector<int64_t> plain;
  plain.reserve(records.size());
  for (const ScannedRecord& r : records) plain.push_back(r.recordPosition);
  std::sort(plain.begin(), plain.end());
  for (const ScannedRecord& r : recovered.records) {
    if (!std::binary_search(plain.begin(), plain.end(), r.recordPosition)) return true;
  }
  return false;
}

}  // namespace

ThreadScan buildThreadTable(StoreReader& reader, int64_t fileLength, bool indexOnly,
                            ScanMode mode) {
  const int64_t dataAt = reader.position();
  ScanResult scan = scanRecords(reader, fileLength, mode);
  if (mode == ScanMode::Plain && scan.damage.first.found() && !scan.tooManyMessages) {
    scan.damage.recoveryFindsMore =
        recoveryFindsMore(reader, fileLength, dataAt, scan.records);
  }
  ThreadScan result;
  if (scan.tooManyMessages) {
    result.tooManyMessages = true;
    return result;
  }
  if (!indexOnly) sortByNumber(scan.records);
  result.table = tableFromRecords(scan.records);
  result.table.damage = std::move(scan.damage);
  if (indexOnly) return result;
  resolveParentsAndCountReplies(result.table);
  return result;
}

int64_t ThreadDamage::skippedBytes() const {
  int64_t bytes = 0;
  for (const SkippedBytes& s : skipped) bytes += s.count;
  return bytes;
}

int32_t ThreadDamage::skippedPlaces() const {
  int32_t places = 0;
  for (const SkippedBytes& s : skipped) places += s.places;
  return places;
}

const SkippedBytes* ThreadDamage::skippedAfter(int64_t record) const {
  auto found = std::lower_bound(
      skipped.begin(), skipped.end(), record,
      [](const SkippedBytes& s, int64_t r) { return s.afterRecord < r; });
  return found != skipped.end() && found->afterRecord == record ? &*found : nullptr;
}

const CutText* ThreadDamage::cutOf(int64_t record) const {
  auto found = std::lower_bound(cuts.begin(), cuts.end(), record,
                                [](const CutText& c, int64_t r) { return c.record < r; });
  return found != cuts.end() && found->record == record ? &*found : nullptr;
}

int32_t findMessage(const ThreadTable& table, int32_t number) {
  const std::vector<int32_t>& numbers = table.messageNumber;
  auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
  if (found == numbers.end() || *found != number) return -1;
  return static_cast<int32_t>(found - numbers.begin());
}

}  // namespace kestron
