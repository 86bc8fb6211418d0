#include "html/page_dates.h"

namespace kestron {
namespace {

struct DateFields {
  int year;
  int month;
  int day;
  int hour;
  int minute;
  int second;
};

DateFields fieldsOf(const StoreTimestamp& stamp) {
  return {1970 + stamp[5], stamp[4], stamp[3], stamp[2], stamp[1], stamp[0]};
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// At least `width` digits.
void appendPadded(int value, int width, std::string& out) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) {
    out.append(static_cast<size_t>(width) - digits.size(), '0');
  }
  out.append(digits);
}

void appendFields(const DateFields& d, bool withTime, char between, std::string& out) {
  appendPadded(d.year, 4, out);
  out.push_back('-');
  appendPadded(d.month, 2, out);
  out.push_back('-');
  appendPadded(d.day, 2, out);
  if (!withTime) return;
  out.push_back(between);
  appendPadded(d.hour, 2, out);
  out.push_back(':');
  appendPadded(d.minute, 2, out);
  out.push_back(':');
  appendPadded(d.second, 2, out);
}

}  // namespace

bool isRealDate(const StoreTimestamp& stamp) {
  DateFields d = fieldsOf(stamp);
  return d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= daysIn(d.month, d.year) && d.hour < 24 && d.minute < 60 &&
         d.second < 60;
}

void appendDateText(const StoreTimestamp& stamp, bool withTime, std::string& out) {
  appendFields(fieldsOf(stamp), withTime, ' ', out);
}

void appendDateElement(const StoreTimestamp& stamp, bool withTime, std::string& out) {
  if (!isRealDate(stamp)) {
    appendDateText(stamp, withTime, out);
    return;
  }
  out.append("<time datetime=\"");
  appendFields(fieldsOf(stamp), withTime, 'T', out);
  out.append("\">");
  appendDateText(stamp, withTime, out);
  out.append("</time>");
}

int64_t dateSortKey(const StoreTimestamp& stamp) {
  int64_t key = stamp[5];
  for (int i = 4; i >= 0; --i) key = key * 256 + stamp[static_cast<size_t>(i)];
  return key;
}

}  // namespace kestron
