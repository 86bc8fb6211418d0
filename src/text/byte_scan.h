// The byte searches the line filler and the mail text spend their time in:
// the first byte that ends a run of plain text (a NUL marker, a TAB or an
// LF), the first byte that is not printable ASCII, the blanks of a window
// and the last blank of one. Each comes as a plain loop (namespace
// `plain`, eight bytes a step where a word trick allows it) and, where the
// compiler targets x86, as SSE2 loops (`sse2`, sixteen bytes or more a
// step) and AVX2 loops (`avx2`, thirty-two bytes a step, for code compiled
// with the "avx2" target when the processor has it), or where it targets
// ARM64, as NEON loops (`neon`, sixteen bytes or more a step). All give exactly the
// position a byte by byte loop gives; only the speed differs. The twins
// are all compiled wherever they can be, so that the tests compare them on
// the same bytes; the unqualified names are the ones the program calls:
// the SSE2 or NEON loops, or the plain ones where there are none or where
// the build asks for them (KESTRON_PLAIN_SCAN, from KESTRON_VECTOR_SCAN=OFF).
#ifndef KESTRON_TEXT_BYTE_SCAN_H_
#define KESTRON_TEXT_BYTE_SCAN_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
// The SSE2 twins exist.
#define KESTRON_SSE2_LOOPS 1
#include <emmintrin.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 twins exist, compiled for the functions that use them only.
#define KESTRON_AVX2_LOOPS 1
#include <immintrin.h>
#endif
#endif
#if defined(__aarch64__) && defined(__ARM_NEON)
// The NEON twins exist.
#define KESTRON_NEON_LOOPS 1
#include <arm_neon.h>
#endif
#if defined(KESTRON_SSE2_LOOPS) && !defined(KESTRON_PLAIN_SCAN)
// The program calls the SSE2 loops.
#define KESTRON_SSE2_SCAN 1
#endif
#if defined(KESTRON_NEON_LOOPS) && !defined(KESTRON_PLAIN_SCAN)
// The program calls the NEON loops.
#define KESTRON_NEON_SCAN 1
#endif
#if defined(KESTRON_AVX2_LOOPS) && !defined(KESTRON_PLAIN_SCAN)
// The program asks the processor at run time whether it has 32-byte
// vectors, and takes the AVX2 loops where it has.
#define KESTRON_WIDE_SCAN 1
#endif

namespace kestron {

// A NUL marker, a TAB or an LF: the bytes that stop a plain run.
inline bool endsPlainRun(char c) { return c == '\0' || c == '\t' || c == '\n'; }

// Printable ASCII: 32 to 126.
inline bool isPrintableByte(char c) {
  return static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127;
}

namespace plain {

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighBits = 0x8080808080808080u;

// Nonzero when any of the eight bytes of `word` is outside printable
// ASCII: a byte at 128 or more has its high bit; one below 32 borrows in
// the subtraction; byte 127 becomes 0 in the exclusive or. A borrow can
// mark a byte above one already marked, never one alone, so the result
// tells whether there is one, not where.
inline uint64_t nonPrintableBytes(uint64_t word) {
  uint64_t del = word ^ (127 * kOnes);
  return (word | ((word - 32 * kOnes) & ~word) | ((del - kOnes) & ~del)) & kHighBits;
}

// The position of the first NUL, TAB or LF in [from, to), or `to`.
inline size_t firstRunEnd(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  // Bytes below 11 are flagged by the borrow test, exactly at the lowest
  // one; the rarer control bytes among them are passed over one by one.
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
  for (; at < to; ++at) {
    if (endsPlainRun(bytes[at])) return at;
  }
  return to;
}

// The first byte in [from, to) that is not printable ASCII, or `to`.
inline size_t firstUnprintable(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  while (at + 8 <= to) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    if (nonPrintableBytes(word) != 0) break;
    at += 8;
  }
  for (; at < to; ++at) {
    if (!isPrintableByte(bytes[at])) return at;
  }
  return to;
}

// Bit i set where bytes[i] is a blank, for the 16 bytes from `bytes` on.
inline uint32_t blankMask16(const char* bytes) {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    if (bytes[i] == ' ') mask |= 1u << i;
  }
  return mask;
}

// Bit i set where bytes[i] is a blank, a TAB, an LF or a NUL marker, for
// the 16 bytes from `bytes` on: the bytes that end a word in a line built
// step by step.
inline uint32_t delimiterMask16(const char* bytes) {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    if (bytes[i] == ' ' || endsPlainRun(bytes[i])) mask |= 1u << i;
  }
  return mask;
}

// The position of the last blank among the first `length` bytes, or
// `length` when there is none.
inline size_t lastBlank(const char* bytes, size_t length) {
  for (size_t end = length; end > 0; --end) {
    if (bytes[end - 1] == ' ') return end - 1;
  }
  return length;
}

}  // namespace plain

#if defined(KESTRON_SSE2_LOOPS)
namespace sse2 {

inline size_t firstRunEnd(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  // A byte is at most 10 when the unsigned minimum with 10 leaves it as it
  // is; the rarer control bytes among those are passed over one by one.
  // Plain text runs for hundreds of bytes, so four vectors are tested a
  // step: their bytewise minimum holds a byte of at most 10 exactly where
  // one of them does.
  const __m128i ten = _mm_set1_epi8(10);
  auto load = [bytes](size_t p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p));
  };
  auto lowBytes = [&ten](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, ten), v); };
  auto lowMask = [&lowBytes](__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(lowBytes(v)));
  };
  while (at + 64 <= to) {
    __m128i v0 = load(at), v1 = load(at + 16), v2 = load(at + 32), v3 = load(at + 48);
    __m128i least = _mm_min_epu8(_mm_min_epu8(v0, v1), _mm_min_epu8(v2, v3));
    if (lowMask(least) == 0) {
      at += 64;
      continue;
    }
    // The first of the four vectors that holds one, from the loads made.
    size_t base = at;
    unsigned mask = lowMask(v0);
    if (mask == 0) {
      base += 16;
      mask = lowMask(v1);
      if (mask == 0) {
        base += 16;
        mask = lowMask(v2);
        if (mask == 0) {
          base += 16;
          mask = lowMask(v3);
        }
      }
    }
    size_t first = base + static_cast<size_t>(std::countr_zero(mask));
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
  while (at + 16 <= to) {
    unsigned mask = lowMask(load(at));
    if (mask == 0) {
      at += 16;
      continue;
    }
    size_t first = at + static_cast<size_t>(std::countr_zero(mask));
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
  if (at + 8 <= to) {
    // From 8 to 15 bytes are left, behind which nothing may be read: they
    // are tested in a copy filled up with letters. Fewer go one by one.
    alignas(16) char tail[16];
    std::memset(tail, 'x', sizeof tail);
    std::memcpy(tail, bytes + at, to - at);
    unsigned mask = lowMask(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
    while (mask != 0) {
      size_t first = at + static_cast<size_t>(std::countr_zero(mask));
      if (endsPlainRun(bytes[first])) return first;
      mask &= mask - 1;
    }
    return to;
  }
  for (; at < to; ++at) {
    if (endsPlainRun(bytes[at])) return at;
  }
  return to;
}

// A byte is printable when, one added (127 turning negative), it is above
// 32 taken as signed.
inline size_t firstUnprintable(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  const __m128i one = _mm_set1_epi8(1);
  const __m128i above = _mm_set1_epi8(32);
  for (; at + 16 <= to; at += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    auto printable = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(v, one), above)));
    if (printable != 0xFFFF)
      return at + static_cast<size_t>(std::countr_zero(~printable));
  }
  for (; at < to; ++at) {
    if (!isPrintableByte(bytes[at])) return at;
  }
  return to;
}

inline uint32_t blankMask16(const char* bytes) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))));
}

inline uint32_t delimiterMask16(const char* bytes) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                               _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                            _mm_cmpeq_epi8(v, _mm_setzero_si128())));
  return static_cast<uint32_t>(_mm_movemask_epi8(found));
}

inline size_t lastBlank(const char* bytes, size_t length) {
  size_t end = length;
  const __m128i blank = _mm_set1_epi8(' ');
  for (; end >= 16; end -= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + end - 16));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)));
    if (mask != 0) return end - 16 + static_cast<size_t>(31 - std::countl_zero(mask));
  }
  for (; end > 0; --end) {
    if (bytes[end - 1] == ' ') return end - 1;
  }
  return length;
}

}  // namespace sse2
#endif

#if defined(KESTRON_AVX2_LOOPS)
namespace avx2 {

// The bits of the bytes of at most 10 among 32 (a lambda would not be
// compiled for the wider vectors).
[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t lowBytes32(__m256i v) {
  const __m256i ten = _mm256_set1_epi8(10);
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(v, ten), v)));
}

// firstRunEnd with 32-byte vectors, two a step; the last bytes go to the
// 16-byte search.
[[gnu::target("avx2"), gnu::always_inline]] inline size_t firstRunEnd(const char* bytes,
                                                                      size_t from,
                                                                      size_t to) {
  size_t at = from;
  while (at + 64 <= to) {
    __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    if (lowBytes32(_mm256_min_epu8(v0, v1)) == 0) {
      at += 64;
      continue;
    }
    size_t base = at;
    uint32_t mask = lowBytes32(v0);
    if (mask == 0) {
      base += 32;
      mask = lowBytes32(v1);
    }
    size_t first = base + static_cast<size_t>(std::countr_zero(mask));
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
  return sse2::firstRunEnd(bytes, at, to);
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint32_t printableBytes32(
    const char* from) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  return static_cast<uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpgt_epi8(_mm256_add_epi8(v, _mm256_set1_epi8(1)), _mm256_set1_epi8(32))));
}

// firstUnprintable with 32-byte vectors, two a step; the last bytes go to
// the 16-byte search.
[[gnu::target("avx2"), gnu::always_inline]] inline size_t firstUnprintable(
    const char* bytes, size_t from, size_t to) {
  size_t at = from;
  for (; at + 64 <= to; at += 64) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
    const __m256i v1 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
    // The bytewise minimum of v0 + 1 and v1 + 1 is above 32 where both are.
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i least =
        _mm256_min_epi8(_mm256_add_epi8(v0, one), _mm256_add_epi8(v1, one));
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(least, _mm256_set1_epi8(32))) == -1)
      continue;
    uint32_t printable = printableBytes32(bytes + at);
    if (printable != 0xFFFFFFFFu)
      return at + static_cast<size_t>(std::countr_zero(~printable));
    printable = printableBytes32(bytes + at + 32);
    return at + 32 + static_cast<size_t>(std::countr_zero(~printable));
  }
  return sse2::firstUnprintable(bytes, at, to);
}

}  // namespace avx2
#endif

#if defined(KESTRON_NEON_LOOPS)
namespace neon {

// Four bits for each of the 16 bytes of a comparison's result, all set
// where the byte matched: NEON has no byte mask, and halving each 16-bit
// lane keeps four bits of each of its bytes. The first match is at
// countr_zero / 4, the last at (63 - countl_zero) / 4.
inline uint64_t matchBits(uint8x16_t matched) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(matched), 4)),
                       0);
}

inline uint8x16_t load(const char* bytes) {
  return vld1q_u8(reinterpret_cast<const uint8_t*>(bytes));
}

// Bit i of the 16 where byte i matched.
inline uint32_t byteMask(uint8x16_t matched) {
  static constexpr uint8_t kBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                        1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t bits = vandq_u8(matched, vld1q_u8(kBits));
  return static_cast<uint32_t>(vaddv_u8(vget_low_u8(bits))) |
         static_cast<uint32_t>(vaddv_u8(vget_high_u8(bits))) << 8;
}

// As the SSE2 search: bytes of at most 10 are found four vectors a step,
// the rarer control bytes among them passed over one by one; the last
// bytes go to the plain search.
inline size_t firstRunEnd(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  const uint8x16_t ten = vdupq_n_u8(10);
  while (at + 64 <= to) {
    const uint8x16_t v0 = load(bytes + at), v1 = load(bytes + at + 16),
                     v2 = load(bytes + at + 32), v3 = load(bytes + at + 48);
    if (vminvq_u8(vminq_u8(vminq_u8(v0, v1), vminq_u8(v2, v3))) > 10) {
      at += 64;
      continue;
    }
    size_t base = at;
    uint64_t bits = matchBits(vcleq_u8(v0, ten));
    if (bits == 0) {
      base += 16;
      bits = matchBits(vcleq_u8(v1, ten));
      if (bits == 0) {
        base += 16;
        bits = matchBits(vcleq_u8(v2, ten));
        if (bits == 0) {
          base += 16;
          bits = matchBits(vcleq_u8(v3, ten));
        }
      }
    }
    size_t first = base + static_cast<size_t>(std::countr_zero(bits) / 4);
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
  while (at + 16 <= to) {
    uint64_t bits = matchBits(vcleq_u8(load(bytes + at), ten));
    if (bits == 0) {
      at += 16;
      continue;
    }
    size_t first = at + static_cast<size_t>(std::countr_zero(bits) / 4);
    if (endsPlainRun(bytes[first])) return first;
    at = first + 1;
  }
  return plain::firstRunEnd(bytes, at, to);
}

// A byte is printable when, 32 taken off, it is below 95 unsigned.
inline size_t firstUnprintable(const char* bytes, size_t from, size_t to) {
  size_t at = from;
  const uint8x16_t space = vdupq_n_u8(32);
  const uint8x16_t count = vdupq_n_u8(95);
  for (; at + 16 <= to; at += 16) {
    const uint8x16_t odd = vcgeq_u8(vsubq_u8(load(bytes + at), space), count);
    const uint64_t bits = matchBits(odd);
    if (bits != 0) return at + static_cast<size_t>(std::countr_zero(bits) / 4);
  }
  return plain::firstUnprintable(bytes, at, to);
}

inline uint32_t blankMask16(const char* bytes) {
  return byteMask(vceqq_u8(load(bytes), vdupq_n_u8(' ')));
}

inline uint32_t delimiterMask16(const char* bytes) {
  const uint8x16_t v = load(bytes);
  const uint8x16_t found =
      vorrq_u8(vorrq_u8(vceqq_u8(v, vdupq_n_u8(' ')), vceqq_u8(v, vdupq_n_u8('\t'))),
               vorrq_u8(vceqq_u8(v, vdupq_n_u8('\n')), vceqzq_u8(v)));
  return byteMask(found);
}

inline size_t lastBlank(const char* bytes, size_t length) {
  size_t end = length;
  const uint8x16_t blank = vdupq_n_u8(' ');
  for (; end >= 16; end -= 16) {
    const uint64_t bits = matchBits(vceqq_u8(load(bytes + end - 16), blank));
    if (bits != 0)
      return end - 16 + static_cast<size_t>((63 - std::countl_zero(bits)) / 4);
  }
  for (; end > 0; --end) {
    if (bytes[end - 1] == ' ') return end - 1;
  }
  return length;
}

}  // namespace neon
#endif

#if defined(KESTRON_SSE2_SCAN)
using sse2::blankMask16;
using sse2::delimiterMask16;
using sse2::firstRunEnd;
using sse2::firstUnprintable;
using sse2::lastBlank;
#elif defined(KESTRON_NEON_SCAN)
using neon::blankMask16;
using neon::delimiterMask16;
using neon::firstRunEnd;
using neon::firstUnprintable;
using neon::lastBlank;
#else
using plain::blankMask16;
using plain::delimiterMask16;
using plain::firstRunEnd;
using plain::firstUnprintable;
using plain::lastBlank;
#endif

}  // namespace kestron

#endif  // KESTRON_TEXT_BYTE_SCAN_H_
