#include "store/store_timestamp.h"

namespace kestron {
namespace {

std::string twoDigits(int n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  return n < 10 && n > -10 ? "0" + digits : digits;
}

}  // namespace

std::string joinTwoDigits(int a, int b, int c, std::string_view separator) {
  std::string out = twoDigits(a);
  out += separator;
  out += twoDigits(b);
  out += separator;
  out += twoDigits(c);
  return out;
}

TimestampTexts formatTimestamp(const StoreTimestamp& stamp) {
  return {joinTwoDigits(stamp[4], stamp[3], stamp[5] + 70, "/"),
          joinTwoDigits(stamp[2], stamp[1], stamp[0], ":")};
}

}  // namespace kestron
