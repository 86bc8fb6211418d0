// The dates of mail: the Date field ("Tue, 05 Mar 1996 14:07:00 -0000",
// the zone unknown, as the store keeps local time) and the date of an mbox
// "From " line ("Tue Mar  5 14:07:00 1996"). A stored timestamp that is no
// real date (month 0 or 13, 31 February, hour 25, a zero year byte) gives
// way to a fallback: the item's last-updated timestamp when that one is a
// real date, else 1 January 1970, midnight.
#ifndef KESTRON_MAIL_MAIL_DATES_H_
#define KESTRON_MAIL_MAIL_DATES_H_

#include <optional>
#include <string>

#include "store/store_reader.h"

namespace kestron {

struct MailDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The date a timestamp stands for, or nullopt when it is no real date.
std::optional<MailDate> realDateOf(const StoreTimestamp& stamp);

// `stamp` when it is a real date, else `fallback` when that one is, else
// the first day of 1970.
MailDate mailDateOf(const StoreTimestamp& stamp, const StoreTimestamp& fallback);

// Appends "Tue, 05 Mar 1996 14:07:00 -0000".
void appendDateFieldText(const MailDate& date, std::string& out);
// Appends "Tue Mar  5 14:07:00 1996".
void appendEnvelopeDateText(const MailDate& date, std::string& out);

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_DATES_H_
