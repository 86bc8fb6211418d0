// The Date field's and the mbox "From " line's date texts, and the
// fallback for a stored timestamp that is no real date.
#include <gtest/gtest.h>

#include <string>

#include "mail/mail_dates.h"

namespace kestron {
namespace {

TEST(MailDates, RealDatesStandAndOthersGiveWayToTheFallback) {
  auto stamp = [](int s, int mi, int h, int d, int mo, int y) {
    return StoreTimestamp{static_cast<uint8_t>(s),  static_cast<uint8_t>(mi),
                          static_cast<uint8_t>(h),  static_cast<uint8_t>(d),
                          static_cast<uint8_t>(mo), static_cast<uint8_t>(y - 1970)};
  };
  struct Case {
    StoreTimestamp stamp;
    StoreTimestamp fallback;
    std::string field;
    std::string envelope;
  };
  const StoreTimestamp sound = stamp(0, 7, 14, 5, 3, 1996);
  const StoreTimestamp none = stamp(0, 0, 0, 0, 0, 1970);
  const Case cases[] = {
      {sound, none, "Tue, 05 Mar 1996 14:07:00 -0000", "Tue Mar  5 14:07:00 1996"},
      {stamp(59, 59, 23, 29, 2, 2000), none, "Tue, 29 Feb 2000 23:59:59 -0000",
       "Tue Feb 29 23:59:59 2000"},
      {stamp(0, 0, 0, 29, 2, 1997), sound, "Tue, 05 Mar 1996 14:07:00 -0000",
       "Tue Mar  5 14:07:00 1996"},
      {stamp(0, 0, 25, 1, 1, 1996), sound, "Tue, 05 Mar 1996 14:07:00 -0000",
       "Tue Mar  5 14:07:00 1996"},
      {stamp(0, 0, 0, 1, 13, 1996), none, "Thu, 01 Jan 1970 00:00:00 -0000",
       "Thu Jan  1 00:00:00 1970"},
      {none, none, "Thu, 01 Jan 1970 00:00:00 -0000", "Thu Jan  1 00:00:00 1970"},
      {stamp(0, 0, 12, 31, 12, 2225), none, "Sat, 31 Dec 2225 12:00:00 -0000",
       "Sat Dec 31 12:00:00 2225"},
  };
  for (const Case& c : cases) {
    MailDate date = mailDateOf(c.stamp, c.fallback);
    std::string field, envelope;
    appendDateFieldText(date, field);
    appendEnvelopeDateText(date, envelope);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(envelope, c.envelope);
  }
  // A year has four digits at least, however many it needs.
  struct YearCase {
    int year;
    std::string digits;
  };
  const YearCase years[] = {
      {999, "0999"}, {1000, "1000"}, {9999, "9999"}, {10000, "10000"}, {7, "0007"}};
  for (const YearCase& c : years) {
    MailDate date{c.year, 6, 15, 8, 9, 10};
    std::string field, envelope;
    appendDateFieldText(date, field);
    appendEnvelopeDateText(date, envelope);
    EXPECT_EQ(field.substr(4), " 15 Jun " + c.digits + " 08:09:10 -0000") << c.year;
    EXPECT_EQ(envelope.substr(3), " Jun 15 08:09:10 " + c.digits) << c.year;
  }
}

}  // namespace
}  // namespace kestron
