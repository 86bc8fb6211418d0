#include "store/store_timestamp.h"

#include <string>

namespace kestron {
namespace {

// Writes the digits of |n| at `at`, a leading "0" for a single digit, and
// returns the end. Every message of a thread shown with dates has two
// lines of these, so they are made in place, not as strings of their own.
char* putTwoDigits(char* at, int n) {
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (count < 2) digits[count++] = '0';
  while (count > 0) *at++ = digits[--count];
  return at;
}

// a, separator, b, separator, c into `out`, which has room for them.
char* putJoined(char* out, int a, int b, int c, char separator) {
  out = putTwoDigits(out, a);
  *out++ = separator;
  out = putTwoDigits(out, b);
  *out++ = separator;
  return putTwoDigits(out, c);
}

}  // namespace

std::string joinTwoDigits(int a, int b, int c, std::string_view separator) {
  char first[10];
  char second[10];
  char third[10];
  std::string out(first, putTwoDigits(first, a));
  out += separator;
  out.append(second, putTwoDigits(second, b));
  out += separator;
  out.append(third, putTwoDigits(third, c));
  return out;
}

TimestampTexts formatTimestamp(const StoreTimestamp& stamp) {
  char date[32];
  char time[32];
  char* dateEnd = putJoined(date, stamp[4], stamp[3], stamp[5] + 70, '/');
  char* timeEnd = putJoined(time, stamp[2], stamp[1], stamp[0], ':');
  return {std::string(date, dateEnd), std::string(time, timeEnd)};
}

}  // namespace kestron
