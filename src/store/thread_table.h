// The thread scan: walks a forum thread's records once, keeps the first
// record of each message number, and builds the ThreadTable sorted by
// number with reply links that leave the thread cut and replies counted.
//
// Every record the walk meets is checked for the signs that it cannot be
// sound (ThreadRecord::sign); the first one met is noted. The plain walk
// then goes on exactly as the records' lengths lead it, so a damaged
// thread reads as it always did. Recovery instead steps over the damage:
// at a record that cannot be sound it looks, from the text of the last
// sound record on, for the first position where a sound record starts
// whose successor is sound too (or which ends where the file does, or,
// with nothing behind it to confirm it, which reads as a message: a clock
// reading for a time, a number above 0), skips the bytes up to it, and
// goes on there. A sound record found inside the stated text of the one
// before ends that text where it begins; so do the remains of a record
// whose head the damage hit (its text length and text in front of the
// record found), which are skipped with the damage: no text stands under
// another message's header.
#ifndef KESTRON_STORE_THREAD_TABLE_H_
#define KESTRON_STORE_THREAD_TABLE_H_

#include <cstdint>
#include <vector>

#include "store/store_damage.h"

namespace kestron {

class StoreReader;

inline constexpr int32_t kMaximumThreadMessages = 3000;

// Bytes of a damaged thread that hold no sound record, which recovery
// stepped over. The stretches that follow one message's record in the
// file, with nothing but damage and repeated records between them, make
// one entry, so a thread holds at most one more entry than messages.
struct SkippedBytes {
  // The first byte of the record of the table that the bytes follow in
  // the file, -1 for bytes before the first.
  int64_t afterRecord = -1;
  int64_t at = 0;  // the first byte skipped
  int64_t count = 0;
  int32_t places = 1;
};

// A record of the table whose text recovery ends before its stated
// length does: where the file ends (`missingBytes` then tells how many
// bytes of it the file lacks), or where the next sound record begins.
struct CutText {
  int64_t record = 0;  // the record's first byte
  int64_t endsAt = 0;  // where its text now ends
  int64_t missingBytes = 0;
  bool byNextRecord = false;
};

// What the scan found of damage: the first sign it met (under recovery
// too), and what recovery skipped and cut, in file order.
struct ThreadDamage {
  DamageFound first;
  std::vector<SkippedBytes> skipped;
  std::vector<CutText> cuts;
  // The plain walk met damage, and a recovering walk would find a sound
  // record it did not.
  bool recoveryFindsMore = false;
  int64_t skippedBytes() const;
  int32_t skippedPlaces() const;
  // The entries that follow the record at `record`, if any.
  const SkippedBytes* skippedAfter(int64_t record) const;
  const CutText* cutOf(int64_t record) const;
};

// Entries are indexed from 0 here; entry i of every sequence describes the
// same message.
struct ThreadTable {
  int32_t messageCount = 0;
  std::vector<int32_t> messageNumber;
  // Held in 64 bits: a thread may hold any number of repeated records
  // before its last message, so that message can stand past 2 GiB.
  std::vector<int64_t> recordPosition;
  std::vector<int32_t> parentNumber;
  std::vector<int16_t> replyCount;
  // The parent number each record names, as stored: parentNumber is this
  // with the links that leave the thread cut. Mail still names a parent
  // saved elsewhere.
  std::vector<int32_t> storedParentNumber;
  ThreadDamage damage;
};

struct ThreadScan {
  ThreadTable table;
  // The thread holds more distinct messages than the table has room for;
  // the table is then empty and the thread is not converted.
  bool tooManyMessages = false;
};

enum class ScanMode { Plain, Recover };

// `reader` stands right after the store header. Under `indexOnly` the table
// stays in file order with parents unresolved and no reply counts. The
// plain walk ends at the end of the data, after a record with a negative
// header or text length (that record is kept), and at once with a negative
// preamble length; recovery keeps only sound records, and a record cut by
// the file's end. Either stops reading at the first message beyond the
// table's room.
ThreadScan buildThreadTable(StoreReader& reader, int64_t fileLength, bool indexOnly,
                            ScanMode mode = ScanMode::Plain);

// The index of the entry numbered `number` in a sorted table, or -1.
int32_t findMessage(const ThreadTable& table, int32_t number);

}  // namespace kestron

#endif  // KESTRON_STORE_THREAD_TABLE_H_
