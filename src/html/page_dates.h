// Dates on the pages. A store timestamp is six bytes (second, minute,
// hour, day, month, year after 1970); a page shows it as "1996-03-05
// 10:15:00", the year with four digits, and marks it up as a <time>
// element with its machine-readable form where the bytes make a real date.
// Bytes that make none (a month 13, a zeroed record) are shown as they
// are, as plain text. Sort keys order timestamps by year, month, day,
// hour, minute and second, whatever the bytes.
#ifndef KESTRON_HTML_PAGE_DATES_H_
#define KESTRON_HTML_PAGE_DATES_H_

#include <cstdint>
#include <string>

#include "store/store_reader.h"

namespace kestron {

// Whether the timestamp names a real day and time of day.
bool isRealDate(const StoreTimestamp& stamp);

// "1996-03-05 10:15:00", or "1996-03-05" without the time.
void appendDateText(const StoreTimestamp& stamp, bool withTime, std::string& out);

// The date as an element: <time datetime="...">text</time> for a real
// date, the text alone otherwise.
void appendDateElement(const StoreTimestamp& stamp, bool withTime, std::string& out);

// A number that orders timestamps as their dates do.
int64_t dateSortKey(const StoreTimestamp& stamp);

}  // namespace kestron

#endif  // KESTRON_HTML_PAGE_DATES_H_
