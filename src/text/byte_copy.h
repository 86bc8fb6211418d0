// The byte copies of the line filler and the mail text: exactly `n` bytes
// with a few overlapping moves instead of a call, a 64-byte step of a body
// line, and a copy that tells at once whether the bytes were printable
// ASCII. As the searches of byte_scan.h, each comes as a plain loop
// (namespace `plain`) and, where the compiler targets x86, as SSE2 and
// AVX2 twins, or where it targets ARM64, as NEON twins, that write exactly
// the same bytes; the tests compare them, and the unqualified names are
// the ones the program calls.
#ifndef KESTRON_TEXT_BYTE_COPY_H_
#define KESTRON_TEXT_BYTE_COPY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/byte_scan.h"

namespace kestron {
namespace plain {

// Exactly `n` bytes: nothing in front of `to` or from `to + n` on is
// touched, nothing behind `from + n` read.
[[gnu::always_inline]] inline void copyExact(char* to, const char* from, size_t n) {
  if (n >= 8) {
    // Eight bytes a step, the last step ending at the last byte.
    uint64_t word;
    for (size_t k = 0; k + 8 < n; k += 8) {
      std::memcpy(&word, from + k, 8);
      std::memcpy(to + k, &word, 8);
    }
    std::memcpy(&word, from + n - 8, 8);
    std::memcpy(to + n - 8, &word, 8);
  } else if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else {
    for (size_t k = 0; k < n; ++k) to[k] = from[k];
  }
}

// One step of a body line's copy: 64 bytes.
[[gnu::always_inline]] inline void copy64(char* to, const char* from) {
  std::memcpy(to, from, 64);
}

// Copies `n` bytes from `from` to `to` and tells whether all were
// printable ASCII.
inline bool copyPrintable(char* to, const char* from, size_t n) {
  if (n >= 8) {
    // Eight bytes a step, the last step ending at the last byte.
    uint64_t word = 0;
    uint64_t marked = 0;
    for (size_t at = 0; at + 8 <= n; at += 8) {
      std::memcpy(&word, from + at, sizeof word);
      std::memcpy(to + at, &word, sizeof word);
      marked |= nonPrintableBytes(word);
    }
    std::memcpy(&word, from + n - 8, sizeof word);
    std::memcpy(to + n - 8, &word, sizeof word);
    return (marked | nonPrintableBytes(word)) == 0;
  }
  bool printable = true;
  for (size_t at = 0; at < n; ++at) {
    to[at] = from[at];
    printable = printable && isPrintableByte(from[at]);
  }
  return printable;
}

}  // namespace plain

#if defined(KESTRON_SSE2_LOOPS)
namespace sse2 {

// Sixteen bytes a step, the last step ending at the last byte.
[[gnu::always_inline]] inline void copyExact(char* to, const char* from, size_t n) {
  if (n >= 16) {
    for (size_t k = 0; k + 16 < n; k += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 16)));
    return;
  }
  plain::copyExact(to, from, n);
}

inline bool copyPrintable(char* to, const char* from, size_t n) {
  if (n < 16) return plain::copyPrintable(to, from, n);
  // Sixteen bytes a step, the last step ending at the last byte (it may
  // copy some bytes twice); a byte below 32 taken as signed (every byte
  // from 128 on is too), or above 126, is marked.
  const __m128i space = _mm_set1_epi8(32);
  const __m128i tilde = _mm_set1_epi8(126);
  __m128i marked = _mm_setzero_si128();
  auto step = [&](size_t at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), v);
    marked = _mm_or_si128(
        marked, _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpgt_epi8(v, tilde)));
  };
  size_t at = 0;
  for (; at + 16 <= n; at += 16) step(at);
  if (at < n) step(n - 16);
  return _mm_movemask_epi8(marked) == 0;
}

}  // namespace sse2
#endif

#if defined(KESTRON_AVX2_LOOPS)
namespace avx2 {

// Thirty-two bytes a step, the last step ending at the last byte; fewer
// go to the 16-byte copy.
[[gnu::target("avx2"), gnu::always_inline]] inline void copyExact(char* to,
                                                                  const char* from,
                                                                  size_t n) {
  if (n >= 32) {
    for (size_t k = 0; k + 32 < n; k += 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k)));
    }
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(to + n - 32),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + n - 32)));
    return;
  }
  sse2::copyExact(to, from, n);
}

// A 64-byte step as two 32-byte moves.
[[gnu::target("avx2"), gnu::always_inline]] inline void copy64(char* to,
                                                               const char* from) {
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
}

}  // namespace avx2
#endif

#if defined(KESTRON_NEON_LOOPS)
namespace neon {

// Sixteen bytes a step, the last step ending at the last byte.
[[gnu::always_inline]] inline void copyExact(char* to, const char* from, size_t n) {
  if (n >= 16) {
    for (size_t k = 0; k + 16 < n; k += 16) {
      vst1q_u8(reinterpret_cast<uint8_t*>(to + k), load(from + k));
    }
    vst1q_u8(reinterpret_cast<uint8_t*>(to + n - 16), load(from + n - 16));
    return;
  }
  plain::copyExact(to, from, n);
}

// Sixteen bytes a step, the last step ending at the last byte; a byte
// that is not below 95 unsigned once 32 is taken off is marked.
inline bool copyPrintable(char* to, const char* from, size_t n) {
  if (n < 16) return plain::copyPrintable(to, from, n);
  const uint8x16_t space = vdupq_n_u8(32);
  const uint8x16_t count = vdupq_n_u8(95);
  uint8x16_t marked = vdupq_n_u8(0);
  auto step = [&](size_t at) {
    const uint8x16_t v = load(from + at);
    vst1q_u8(reinterpret_cast<uint8_t*>(to + at), v);
    marked = vorrq_u8(marked, vcgeq_u8(vsubq_u8(v, space), count));
  };
  size_t at = 0;
  for (; at + 16 <= n; at += 16) step(at);
  if (at < n) step(n - 16);
  return vmaxvq_u8(marked) == 0;
}

}  // namespace neon
#endif

#if defined(KESTRON_SSE2_SCAN)
using sse2::copyExact;
using sse2::copyPrintable;
#elif defined(KESTRON_NEON_SCAN)
using neon::copyExact;
using neon::copyPrintable;
#else
using plain::copyExact;
using plain::copyPrintable;
#endif
using plain::copy64;

}  // namespace kestron

#endif  // KESTRON_TEXT_BYTE_COPY_H_
