// A check value of a record's bytes: made while the record is written, and
// made again by a later run from what the file holds, to tell a record
// that reached the file whole from one cut off or damaged (a kill, a
// power failure). 64 bits from eight bytes at a time, the same whatever
// pieces the bytes come in; it guards against accidents, not against
// anyone who wants two records to agree.
#ifndef KESTRON_OUTPUT_RECORD_CHECK_H_
#define KESTRON_OUTPUT_RECORD_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestron {

class RecordCheck {
 public:
  void add(std::string_view bytes);
  // The value of all the bytes added so far, and of how many there were.
  uint64_t value() const;

 private:
  void mix(uint64_t word);

  uint64_t state_ = 0x9E3779B97F4A7C15ull;
  uint64_t length_ = 0;
  // The bytes of a word not yet complete.
  uint8_t pending_[8] = {};
  size_t pendingCount_ = 0;
};

}  // namespace kestron

#endif  // KESTRON_OUTPUT_RECORD_CHECK_H_
