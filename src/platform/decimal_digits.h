// Decimal digits of a number put straight into a caller's buffer, for
// every layer that writes numbers into lines it builds itself: the print
// rules' number items, the tree drawing's message numbers, the date and
// time texts. The count of digits is known first, so the digits go in from
// the last on, two a step. Here, in the lowest layer, because layers that
// do not see each other (output and store) both need it.
#ifndef KESTRON_PLATFORM_DECIMAL_DIGITS_H_
#define KESTRON_PLATFORM_DECIMAL_DIGITS_H_

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kestron {

// The longest number text: 20 digits, or a "-" and 19.
inline constexpr size_t kLongestDecimal = 20;

namespace decimal_detail {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint64_t kPowers[] = {1u,
                                       10u,
                                       100u,
                                       1000u,
                                       10000u,
                                       100000u,
                                       1000000u,
                                       10000000u,
                                       100000000u,
                                       1000000000u,
                                       10000000000u,
                                       100000000000u,
                                       1000000000000u,
                                       10000000000000u,
                                       100000000000000u,
                                       1000000000000000u,
                                       10000000000000000u,
                                       100000000000000000u,
                                       1000000000000000000u,
                                       10000000000000000000u};

}  // namespace decimal_detail

// How many decimal digits `magnitude` has (1 for 0).
template <std::unsigned_integral Unsigned>
constexpr int decimalDigitCount(Unsigned magnitude) {
  // bits * 1233 / 4096 is floor(log10(2^bits)) for up to 64 bits; one
  // comparison tells whether the number reaches the next power of ten.
  auto nonZero = static_cast<Unsigned>(magnitude | 1u);
  auto bits = static_cast<int>(std::bit_width(nonZero));
  int log = (bits * 1233) >> 12;
  return log + (nonZero >= decimal_detail::kPowers[log] ? 1 : 0);
}

// Puts the digits of `magnitude` at `to`, with `pad` in front of them up
// to `width` characters when they are fewer; returns their end.
template <std::unsigned_integral Unsigned>
char* putDigits(char* to, Unsigned magnitude, int width = 1, char pad = '0') {
  int count = decimalDigitCount(magnitude);
  for (int i = count; i < width; ++i) *to++ = pad;
  char* end = to + count;
  char* at = end;
  while (magnitude >= 100u) {
    auto pair = static_cast<size_t>(magnitude % 100u);
    magnitude = static_cast<Unsigned>(magnitude / 100u);
    at -= 2;
    std::memcpy(at, decimal_detail::kPairs + 2 * pair, 2);
  }
  if (magnitude >= 10u) {
    std::memcpy(at - 2, decimal_detail::kPairs + 2 * static_cast<size_t>(magnitude), 2);
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

// The digits of `value` with a "-" in front of a negative one (the
// trimmed number text); returns their end.
template <std::signed_integral Signed>
char* putDecimal(char* to, Signed value) {
  using Unsigned = std::make_unsigned_t<Signed>;
  auto magnitude = static_cast<Unsigned>(value);
  if (value < 0) {
    *to++ = '-';
    magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
  }
  return putDigits(to, magnitude);
}

}  // namespace kestron

#endif  // KESTRON_PLATFORM_DECIMAL_DIGITS_H_
