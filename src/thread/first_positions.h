// Where each message number stands first among the numbers of a sequence
// (the entries of a thread table, the slots of a tree): an open table of
// at least twice their count, filled in order, so that a number that
// repeats keeps its first position. One look-up costs a hash and a probe
// or two, neither a sort nor a search, and no node per message.
#ifndef KESTRON_THREAD_FIRST_POSITIONS_H_
#define KESTRON_THREAD_FIRST_POSITIONS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kestron {

class FirstPositions {
 public:
  // `numberAt(i)` is the number at position i, for i below `count`.
  template <typename NumberAt>
  FirstPositions(size_t count, NumberAt numberAt) {
    size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    mask_ = capacity - 1;
    positions_.assign(capacity, -1);
    // A place's number is read only once the place holds a position.
    numbers_ = std::make_unique_for_overwrite<int32_t[]>(capacity);
    for (size_t i = 0; i < count; ++i) {
      int32_t number = numberAt(i);
      size_t at = probe(number);
      if (positions_[at] < 0) {
        positions_[at] = static_cast<int32_t>(i);
        numbers_[at] = number;
      }
    }
  }

  // The first position of `number`, or -1 when no position holds it.
  int32_t find(int32_t number) const { return positions_[probe(number)]; }

 private:
  // Where `number` stands, or the free place where it would.
  size_t probe(int32_t number) const {
    size_t at = (static_cast<uint32_t>(number) * 2654435761u) & mask_;
    while (positions_[at] >= 0 && numbers_[at] != number) at = (at + 1) & mask_;
    return at;
  }

  size_t mask_ = 0;
  std::vector<int32_t> positions_;
  std::unique_ptr<int32_t[]> numbers_;
};

}  // namespace kestron

#endif  // KESTRON_THREAD_FIRST_POSITIONS_H_
