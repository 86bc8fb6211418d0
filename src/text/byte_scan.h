// The two searches the line filler spends its time in, sixteen or more bytes
// at a time where the processor has SSE2 and eight at a time elsewhere: the
// first byte that ends a run of plain text (a NUL marker, a TAB or an LF),
// and the last blank of a window. Both give exactly the position a byte
// by byte loop gives; only the speed differs.
#ifndef KESTRON_TEXT_BYTE_SCAN_H_
#define KESTRON_TEXT_BYTE_SCAN_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestron {

// A NUL marker, a TAB or an LF: the bytes that stop a plain run.
inline bool endsPlainRun(char c) { return c == '\0' || c == '\t' || c == '\n'; }

// The position of the first NUL, TAB or LF in [from, to), or `to`.
inline size_t firstRunEnd(const char* bytes, size_t from, size_t to) {
  size_t at = from;
#if defined(__SSE2__)
  // A byte is at most 10 when the unsigned minimum with 10 leaves it as it
  // is; the rarer control bytes among those are passed over one by one.
  // Plain text runs for hundreds of bytes, so four vectors are tested a
  // step: their bytewise minimum holds a byte of at most 10 exactly where
  // one of them does.
  const __m128i ten = _mm_set1_epi8(10);
  auto load = [bytes](size_t p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p));
  };
  auto lowBytes = [&ten](__m128i v) {
    return _mm_cmpeq_epi8(_mm_min_epu8(v, ten), v);
  };
  while (true) {
    while (at + 64 <= to) {
      __m128i least = _mm_min_epu8(_mm_min_epu8(load(at), load(at + 16)),
                                   _mm_min_epu8(load(at + 32), load(at + 48)));
      if (_mm_movemask_epi8(lowBytes(least)) != 0) break;
      at += 64;
    }
    if (at + 16 > to) break;
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(lowBytes(load(at))));
    if (mask == 0) {
      at += 16;
      continue;
    }
    size_t first = at + static_cast<size_t>(std::countr_zero(mask));
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
#else
  // Bytes below 11 are flagged by the borrow test, exactly at the lowest
  // one; the rarer control bytes among them are passed over one by one.
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    while (at + 8 <= to) {
      uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      uint64_t low = (word - 11 * kOnes) & ~word & kHighBits;
      if (low == 0) {
        at += 8;
        continue;
      }
      size_t first = at + static_cast<size_t>(std::countr_zero(low) / 8);
      for (; at <= first; ++at) {
        if (endsPlainRun(bytes[at])) return at;
      }
    }
  }
#endif
  for (; at < to; ++at) {
    if (endsPlainRun(bytes[at])) return at;
  }
  return to;
}

// The run ends of a whole body, found in order: each call gives the first
// NUL, TAB or LF at or after a position that never moves back. Sixty-four
// bytes are tested at a time and the positions of their bytes of at most
// 10 are kept as the bits of one word, so the next search in the same
// stretch (the second LF of a paragraph's end, the TABs of a table row)
// costs a few instructions instead of another scan.
class RunEndFinder {
 public:
  RunEndFinder(const char* bytes, size_t size) : bytes_(bytes), size_(size) {
    if (size_ > 0) loadBlock(0);
  }

  // The first NUL, TAB or LF at or after `from`, or the size. `from` is
  // never less than in the call before.
  size_t next(size_t from) {
    if (from >= size_) return size_;
    if (from - blockStart_ >= kBlock) loadBlock(from);
    while (true) {
      uint64_t candidates = candidates_ & (~uint64_t{0} << (from - blockStart_));
      while (candidates != 0) {
        size_t at = blockStart_ + static_cast<size_t>(std::countr_zero(candidates));
        if (endsPlainRun(bytes_[at])) return at;
        candidates &= candidates - 1;
      }
      from = blockStart_ + kBlock;
      if (from >= size_) return size_;
      loadBlock(from);
    }
  }

 private:
  static constexpr size_t kBlock = 64;

  // Makes the block start at `from`, or at the first stretch after it
  // that holds a byte of at most 10.
  void loadBlock(size_t from) {
#if defined(__SSE2__)
    const __m128i ten = _mm_set1_epi8(10);
    auto load = [this](size_t p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes_ + p));
    };
    auto lowBytes = [&ten](__m128i v) {
      return _mm_cmpeq_epi8(_mm_min_epu8(v, ten), v);
    };
    auto bits = [&lowBytes](__m128i v) {
      return static_cast<uint64_t>(
          static_cast<unsigned>(_mm_movemask_epi8(lowBytes(v))));
    };
    // Their bytewise minimum holds a byte of at most 10 exactly where one
    // of the four vectors does.
    while (from + kBlock <= size_) {
      __m128i v0 = load(from), v1 = load(from + 16), v2 = load(from + 32),
              v3 = load(from + 48);
      __m128i least = _mm_min_epu8(_mm_min_epu8(v0, v1), _mm_min_epu8(v2, v3));
      if (_mm_movemask_epi8(lowBytes(least)) != 0) {
        blockStart_ = from;
        candidates_ = bits(v0) | (bits(v1) << 16) | (bits(v2) << 32) | (bits(v3) << 48);
        return;
      }
      from += kBlock;
    }
    // The body's last bytes, behind which nothing may be read, are tested
    // in a copy filled up with letters.
    alignas(16) char tail[kBlock];
    std::memset(tail, 'x', kBlock);
    std::memcpy(tail, bytes_ + from, size_ - from);
    auto loadTail = [&tail](size_t p) {
      return _mm_load_si128(reinterpret_cast<const __m128i*>(tail + p));
    };
    blockStart_ = from;
    candidates_ = bits(loadTail(0)) | (bits(loadTail(16)) << 16) |
                  (bits(loadTail(32)) << 32) | (bits(loadTail(48)) << 48);
#else
    blockStart_ = from;
    candidates_ = 0;
    size_t end = std::min(size_, from + kBlock);
    for (size_t at = from; at < end; ++at) {
      if (static_cast<unsigned char>(bytes_[at]) <= 10) {
        candidates_ |= uint64_t{1} << (at - from);
      }
    }
#endif
  }

  const char* bytes_;
  size_t size_;
  // The bytes of at most 10 among [blockStart_, blockStart_ + 64).
  size_t blockStart_ = 0;
  uint64_t candidates_ = 0;
};

// Bit i set where bytes[i] is a blank, for the 16 bytes from `bytes` on.
inline uint32_t blankMask16(const char* bytes) {
#if defined(__SSE2__)
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
#else
  uint32_t mask = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    if (bytes[i] == ' ') mask |= 1u << i;
  }
  return mask;
#endif
}

// The position of the last blank among the first `length` bytes, or
// `length` when there is none.
inline size_t lastBlank(const char* bytes, size_t length) {
  size_t end = length;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  for (; end >= 16; end -= 16) {
    __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + end - 16));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    if (mask != 0) return end - 16 + static_cast<size_t>(31 - std::countl_zero(mask));
  }
#endif
  for (; end > 0; --end) {
    if (bytes[end - 1] == ' ') return end - 1;
  }
  return length;
}

}  // namespace kestron

#endif  // KESTRON_TEXT_BYTE_SCAN_H_
