// Date and time texts of a StoreTimestamp: month/day/year and
// hour:minute:second, each number with at least two digits.
#ifndef KESTRON_STORE_STORE_TIMESTAMP_H_
#define KESTRON_STORE_STORE_TIMESTAMP_H_

#include <string>

#include "store/store_reader.h"

namespace kestron {

struct TimestampTexts {
  std::string date;
  std::string time;
};

// a, separator, b, separator, c; a number below 10 gets a leading "0".
std::string joinTwoDigits(int a, int b, int c, char separator);
TimestampTexts formatTimestamp(const StoreTimestamp& stamp);

}  // namespace kestron

#endif  // KESTRON_STORE_STORE_TIMESTAMP_H_
