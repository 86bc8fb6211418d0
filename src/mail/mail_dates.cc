#include "mail/mail_dates.h"

#include <array>
#include <cstring>
#include <string_view>

namespace kestron {
namespace {

constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The store counts years from 1970.
constexpr int kFirstYear = 1970;

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 for Sunday (Sakamoto's rule).
int weekday(const MailDate& date) {
  constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = date.month < 3 ? date.year - 1 : date.year;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[date.month - 1] + date.day) % 7;
}

}  // namespace

std::optional<MailDate> realDateOf(const StoreTimestamp& stamp) {
  MailDate date{kFirstYear + stamp[5], stamp[4], stamp[3], stamp[2], stamp[1], stamp[0]};
  if (stamp[5] == 0) return std::nullopt;
  if (date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > daysInMonth(date.year, date.month)) {
    return std::nullopt;
  }
  if (date.hour > 23 || date.minute > 59 || date.second > 59) {
    return std::nullopt;
  }
  return date;
}

MailDate mailDateOf(const StoreTimestamp& stamp, const StoreTimestamp& fallback) {
  if (std::optional<MailDate> date = realDateOf(stamp)) return *date;
  if (std::optional<MailDate> date = realDateOf(fallback)) return *date;
  return MailDate{};
}

namespace {

// A date text is a few dozen characters: it is put together in a buffer
// of its own and appended at once. Each step writes at `to` and returns
// where it ended, so that the write position stays in a register.
// The longest text: "Www, dd Mmm yyyyyyyyyy hh:mm:ss -0000".
constexpr size_t kLongestDateText = 48;

// Two digits of a number from 0 to 99, or a blank and one digit.
char* putTwoDigits(char* to, int value, char pad) {
  to[0] = value < 10 ? pad : static_cast<char>('0' + value / 10);
  to[1] = static_cast<char>('0' + value % 10);
  return to + 2;
}

// The year, four digits at least.
char* putYear(char* to, int value) {
  if (value >= 1000 && value <= 9999) {
    to[0] = static_cast<char>('0' + value / 1000);
    to[1] = static_cast<char>('0' + value / 100 % 10);
    to[2] = static_cast<char>('0' + value / 10 % 10);
    to[3] = static_cast<char>('0' + value % 10);
    return to + 4;
  }
  char digits[12];
  size_t count = 0;
  auto magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count < 4) digits[count++] = '0';
  while (count > 0) *to++ = digits[--count];
  return to;
}

char* putTime(char* to, const MailDate& date) {
  to = putTwoDigits(to, date.hour, '0');
  *to++ = ':';
  to = putTwoDigits(to, date.minute, '0');
  *to++ = ':';
  return putTwoDigits(to, date.second, '0');
}

// A day or month name: three letters.
char* putName(char* to, std::string_view name) {
  std::memcpy(to, name.data(), 3);
  return to + 3;
}

std::string_view dayName(const MailDate& date) {
  return kDayNames[static_cast<size_t>(weekday(date))];
}

std::string_view monthName(const MailDate& date) {
  return kMonthNames[static_cast<size_t>(date.month - 1)];
}

}  // namespace

void appendDateFieldText(const MailDate& date, std::string& text) {
  char buffer[kLongestDateText];
  char* to = putName(buffer, dayName(date));
  *to++ = ',';
  *to++ = ' ';
  to = putTwoDigits(to, date.day, '0');
  *to++ = ' ';
  to = putName(to, monthName(date));
  *to++ = ' ';
  to = putYear(to, date.year);
  *to++ = ' ';
  to = putTime(to, date);
  std::memcpy(to, " -0000", 6);
  to += 6;
  text.append(buffer, static_cast<size_t>(to - buffer));
}

void appendEnvelopeDateText(const MailDate& date, std::string& text) {
  char buffer[kLongestDateText];
  char* to = putName(buffer, dayName(date));
  *to++ = ' ';
  to = putName(to, monthName(date));
  *to++ = ' ';
  to = putTwoDigits(to, date.day, ' ');
  *to++ = ' ';
  to = putTime(to, date);
  *to++ = ' ';
  to = putYear(to, date.year);
  text.append(buffer, static_cast<size_t>(to - buffer));
}

}  // namespace kestron
