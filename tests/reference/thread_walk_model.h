// The thread scan taken literally over a file's bytes, missing bytes
// reading as zeros: the record walk from offset to offset, the first record
// of each number kept, then the exchange sort, the parent resolution and
// the reply count of the table. The reference for the scan's tests and
// fuzz target. Where the format leaves the reaction open, the walk ends
// after a record with a negative length or a next offset that does not
// move forward, and at once with a negative preamble length.
#ifndef KESTRON_TESTS_REFERENCE_THREAD_WALK_MODEL_H_
#define KESTRON_TESTS_REFERENCE_THREAD_WALK_MODEL_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestron::reference {

// The bytes of a file with the reads of the format: little-endian values
// and counted texts, zeros past the end.
struct ModelBytes {
  const std::string& bytes;
  int64_t byteAt(int64_t offset) const;
  // The unsigned little-endian value of `width` bytes at `offset`.
  int64_t le(int64_t offset, int width) const;
  // The signed 16-bit value at `offset`.
  int64_t signed16(int64_t offset) const;
  // A length byte and the text present of that length; moves `offset`.
  std::string counted(int64_t& offset) const;
};

struct ModelEntry {
  int32_t number = 0;
  int64_t position = 0;
  int32_t parent = 0;
  int32_t replies = 0;
};

struct ModelThread {
  std::vector<ModelEntry> entries;  // entry 0 is entry 1 of the table
  bool tooMany = false;             // a 3,001st distinct number was met
};

// One record's fields as the message reader takes them, one after another
// from the record's first byte at `start`, and the text behind them: the
// bytes present of the length stated behind the flags (none for a
// negative one). Where the header length puts the text
// length (the walk's reading) is read too, for a header length of 0 or
// more.
struct ModelMessage {
  int16_t headerLength = 0;
  int32_t number = 0;
  int32_t parent = 0;
  std::array<uint8_t, 6> posted{};
  std::string fromName;
  std::string fromAddress;
  std::string toName;
  std::string toAddress;
  uint8_t flags = 0;
  int64_t textLengthAt = 0;  // from the record's first byte
  int16_t textLength = 0;
  int16_t textLengthAtHeaderEnd = 0;
  std::string text;
};
ModelMessage modelMessage(const std::string& bytes, int64_t start);

// The walk from the preamble at `start` on: the first record of each
// number, in file order.
ModelThread modelThreadWalk(const std::string& bytes, int64_t start);

// The walk's entries sorted, with parents resolved and replies counted.
ModelThread modelThreadTable(ModelThread walk);

}  // namespace kestron::reference

#endif  // KESTRON_TESTS_REFERENCE_THREAD_WALK_MODEL_H_
