#include "output/record_check.h"

#include <algorithm>
#include <cstring>

namespace kestron {
namespace {

constexpr uint64_t kFirstPrime = 0x9E3779B185EBCA87ull;
constexpr uint64_t kSecondPrime = 0xC2B2AE3D27D4EB4Full;

uint64_t rotateLeft(uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// The bytes as a little-endian word, the same on every processor.
uint64_t wordOf(const uint8_t* bytes) {
  uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | bytes[i];
  return word;
}

}  // namespace

void RecordCheck::mix(uint64_t word) {
  state_ = rotateLeft(state_ ^ (word * kSecondPrime), 31) * kFirstPrime;
}

void RecordCheck::add(std::string_view bytes) {
  const auto* next = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t left = bytes.size();
  length_ += left;
  if (pendingCount_ > 0) {
    size_t take = std::min(left, sizeof pending_ - pendingCount_);
    std::memcpy(pending_ + pendingCount_, next, take);
    pendingCount_ += take;
    next += take;
    left -= take;
    if (pendingCount_ < sizeof pending_) return;
    mix(wordOf(pending_));
    pendingCount_ = 0;
  }
  for (; left >= 8; next += 8, left -= 8) mix(wordOf(next));
  std::memcpy(pending_, next, left);
  pendingCount_ = left;
}

uint64_t RecordCheck::value() const {
  uint64_t state = state_;
  uint8_t last[8] = {};
  std::memcpy(last, pending_, pendingCount_);
  state = rotateLeft(state ^ (wordOf(last) * kSecondPrime), 31) * kFirstPrime;
  state ^= length_ * kFirstPrime;
  // The final mix spreads every bit over all of them.
  state ^= state >> 33;
  state *= kSecondPrime;
  state ^= state >> 29;
  state *= kFirstPrime;
  state ^= state >> 32;
  return state;
}

}  // namespace kestron
