#include "document/mail_dates.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace kestron {
namespace {

constexpr std::array<std::string_view, 7> kDayNames = {
    "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// The store counts years from 1970.
constexpr int kFirstYear = 1970;

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30,
                                         31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 for Sunday (Sakamoto's rule).
int weekday(const MailDate& date) {
  constexpr std::array<int, 12> kOffsets = {0, 3, 2, 5, 0, 3,
                                            5, 1, 4, 6, 2, 4};
  int y = date.month < 3 ? date.year - 1 : date.year;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[date.month - 1] +
          date.day) % 7;
}

}  // namespace

std::optional<MailDate> realDateOf(const StoreTimestamp& stamp) {
  MailDate date{kFirstYear + stamp[5], stamp[4], stamp[3],
                stamp[2],              stamp[1], stamp[0]};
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

MailDate mailDateOf(const StoreTimestamp& stamp,
                    const StoreTimestamp& fallback) {
  if (std::optional<MailDate> date = realDateOf(stamp)) return *date;
  if (std::optional<MailDate> date = realDateOf(fallback)) return *date;
  return MailDate{};
}

std::string dateFieldText(const MailDate& date) {
  char text[40];
  int length = std::snprintf(
      text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d -0000",
      kDayNames[static_cast<size_t>(weekday(date))].data(), date.day,
      kMonthNames[static_cast<size_t>(date.month - 1)].data(), date.year,
      date.hour, date.minute, date.second);
  return std::string(text, static_cast<size_t>(length));
}

std::string envelopeDateText(const MailDate& date) {
  char text[40];
  int length = std::snprintf(
      text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d",
      kDayNames[static_cast<size_t>(weekday(date))].data(),
      kMonthNames[static_cast<size_t>(date.month - 1)].data(), date.day,
      date.hour, date.minute, date.second, date.year);
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace kestron
