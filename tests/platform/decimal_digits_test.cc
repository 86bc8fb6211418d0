// Decimal digits put into a buffer are the digits std::to_chars gives, for
// every number at and beside each power of ten and of two, at both ends of
// each width and for a spread of others; widths pad in front.
#include "platform/decimal_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kestron {
namespace {

template <typename Number>
std::string expectedText(Number value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <typename Number>
std::string putText(Number value) {
  char buffer[kLongestDecimal + 4];
  char* end;
  if constexpr (std::is_signed_v<Number>) {
    end = putDecimal(buffer, value);
  } else {
    end = putDigits(buffer, value);
  }
  return std::string(buffer, end);
}

// Each power of ten and of two the type holds, one below and one above
// it, both ends of the type, and random numbers of every length.
template <typename Number>
std::vector<Number> probes() {
  using Limits = std::numeric_limits<Number>;
  std::vector<Number> values = {0, 1, Limits::max(), Limits::min(),
                                static_cast<Number>(Limits::max() - 1)};
  auto around = [&values](uint64_t at) {
    for (uint64_t v : {at - 1, at, at + 1}) {
      if (v <= static_cast<uint64_t>(Limits::max())) {
        values.push_back(static_cast<Number>(v));
        if constexpr (std::is_signed_v<Number>)
          values.push_back(static_cast<Number>(-static_cast<int64_t>(v)));
      }
    }
  };
  for (uint64_t power = 1; power <= 10000000000000000000u; power *= 10) {
    around(power);
    if (power > std::numeric_limits<uint64_t>::max() / 10) break;
  }
  for (int bit = 1; bit < 64; ++bit) around(uint64_t{1} << bit);
  std::mt19937_64 random(42);
  for (int i = 0; i < 2000; ++i) {
    uint64_t v = random() >> (random() % 64);
    values.push_back(static_cast<Number>(v));
  }
  return values;
}

template <typename Number>
void expectAsToChars() {
  for (Number value : probes<Number>()) {
    EXPECT_EQ(putText(value), expectedText(value)) << expectedText(value);
  }
}

TEST(DecimalDigits, AreTheDigitsToCharsGives) {
  expectAsToChars<uint32_t>();
  expectAsToChars<uint64_t>();
  expectAsToChars<int32_t>();
  expectAsToChars<int64_t>();
  expectAsToChars<uint16_t>();
}

TEST(DecimalDigits, CountsTheDigits) {
  EXPECT_EQ(decimalDigitCount(0u), 1);
  EXPECT_EQ(decimalDigitCount(9u), 1);
  EXPECT_EQ(decimalDigitCount(10u), 2);
  EXPECT_EQ(decimalDigitCount(std::numeric_limits<uint64_t>::max()), 20);
}

TEST(DecimalDigits, AWidthPadsInFrontOfFewerDigits) {
  struct Case {
    unsigned value;
    int width;
    char pad;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{5, 2, '0', "05"},
                                         {0, 2, '0', "00"},
                                         {42, 2, '0', "42"},
                                         {325, 2, '0', "325"},
                                         {7, 2, ' ', " 7"},
                                         {96, 4, '0', "0096"},
                                         {12345, 4, '0', "12345"},
                                         {3, 1, '0', "3"}}) {
    char buffer[kLongestDecimal + 8];
    char* end = putDigits(buffer, c.value, c.width, c.pad);
    EXPECT_EQ(std::string(buffer, end), c.text) << c.value << " " << c.width;
  }
}

}  // namespace
}  // namespace kestron
