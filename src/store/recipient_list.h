// Recipient lists of mail and forum messages: per entry a counted name, a
// counted address and an unused 32-bit value.
#ifndef KESTRON_STORE_RECIPIENT_LIST_H_
#define KESTRON_STORE_RECIPIENT_LIST_H_

#include <string>
#include <vector>

namespace kestron {

class StoreReader;

struct RecipientEntry {
  std::string name;
  std::string address;
};

using RecipientList = std::vector<RecipientEntry>;

// Reads `count` entries at the reader's position (none when count is 0 or
// less) and appends them to `list`.
void readRecipientList(StoreReader& reader, int count, RecipientList& list);

}  // namespace kestron

#endif  // KESTRON_STORE_RECIPIENT_LIST_H_
