// Reads the number behind /C and /B: an optional sign, digits with an
// optional point and fraction, an optional exponent (E or D), or &H hex and
// &O / & octal; reading stops at the first character that cannot continue
// it. The value is rounded to the nearest whole number, a half to the even
// neighbour.
#ifndef KESTRON_DRIVER_OPTION_VALUE_H_
#define KESTRON_DRIVER_OPTION_VALUE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestron {

// The value of `text`, or nullopt when it lies outside the signed 16-bit
// range. Text that does not begin with a number gives 0.
std::optional<int16_t> readOptionValue(std::string_view text);

}  // namespace kestron

#endif  // KESTRON_DRIVER_OPTION_VALUE_H_
