// Recipient lists of mail and forum messages: name, address and an unused
// 32-bit value per entry. Each entry gives the document one line: the line
// prefix ("To:   ", "CC:   ", "BC:   ", then six blanks), the name, the
// address in column 30.
#ifndef KESTRON_STORE_RECIPIENT_LIST_H_
#define KESTRON_STORE_RECIPIENT_LIST_H_

#include <string>

#include "driver/text_writer.h"
#include "store/store_reader.h"

namespace kestron {

inline constexpr std::string_view kContinuationPrefix = "      ";

// Reads `count` entries (none when count is 0 or less) and writes their
// lines to `document`, or nothing when it is null (index-only runs). The
// prefix becomes six blanks after every entry.
void readRecipientList(StoreReader& reader, int count, TextWriter* document,
                       std::string& linePrefix);

}  // namespace kestron

#endif  // KESTRON_STORE_RECIPIENT_LIST_H_
