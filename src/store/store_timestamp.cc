#include "store/store_timestamp.h"

#include <string>

#include "platform/decimal_digits.h"

namespace kestron {
namespace {

// Writes the digits of |n| at `at`, a leading "0" for a single digit, and
// returns the end. Every message of a thread shown with dates has two
// lines of these, so they are made in place, not as strings of their own.
char* putTwoDigits(char* at, int n) {
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  return putDigits(at, magnitude, 2);
}

}  // namespace

std::string joinTwoDigits(int a, int b, int c, char separator) {
  // Three numbers of at most ten digits and two separators.
  char text[32];
  char* end = putTwoDigits(text, a);
  *end++ = separator;
  end = putTwoDigits(end, b);
  *end++ = separator;
  end = putTwoDigits(end, c);
  return std::string(text, end);
}

TimestampTexts formatTimestamp(const StoreTimestamp& stamp) {
  return {joinTwoDigits(stamp[4], stamp[3], stamp[5] + 70, '/'),
          joinTwoDigits(stamp[2], stamp[1], stamp[0], ':')};
}

}  // namespace kestron
