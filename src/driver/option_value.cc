#include "driver/option_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kestron {
namespace {

constexpr int64_t kSaturated = int64_t{1} << 40;  // far outside 16 bits

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigit(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<int16_t> inRange(double value) {
  // Tested before the cast, since converting an out-of-range double to int16_t is undefined.
  if (!std::isfinite(value) || value < -32768.0 || value > 32767.0) {
    return std::nullopt;
  }
  return static_cast<int16_t>(value);
}

// "&H1F", "&O17", "&17": a plain magnitude, no sign, no 16-bit wrap.
std::optional<int16_t> readRadixValue(std::string_view text) {
  size_t i = 1;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = base == 16 ? hexDigit(text[i])
                           : (text[i] >= '0' && text[i] <= '7' ? text[i] - '0' : -1);
    if (digit < 0) break;
    value = value * base + digit;
    // Capping after each digit keeps the next multiplication within int64_t, however long the
    // text; "&HFFFF" gives 65535 and is refused, not wrapped to -1.
    if (value > kSaturated) value = kSaturated;
  }
  return inRange(static_cast<double>(value));
}

}  // namespace

std::optional<int16_t> readOptionValue(std::string_view text) {
  if (!text.empty() && text[0] == '&') return readRadixValue(text);
  std::string number;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    number += text[i++];
  }
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) {
    number += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    while (i < text.size() && isDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  }
  if (digits == 0) return 0;  // no number at all, a lone sign included
  if (i < text.size() &&
      (text[i] == 'E' || text[i] == 'D' || text[i] == 'e' || text[i] == 'd')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i++] == '-';
    }
    int exponent = 0;
    while (i < text.size() && isDigit(text[i])) {
      exponent = std::min(exponent * 10 + (text[i++] - '0'), 99999);
    }
    number += negative ? "e-" : "e";
    number += std::to_string(exponent);
  }
  double value = std::strtod(number.c_str(), nullptr);
  // The default rounding mode rounds a half to the even neighbour.
  return inRange(std::nearbyint(value));
}

}  // namespace kestron
