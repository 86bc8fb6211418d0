/*
 * Appends recipients entry by entry; where the file ends early, the remaining entries are still
 * appended, with empty strings.
 */
#include "store/recipient_list.h"

#include "store/store_reader.h"

namespace kestron {

void readRecipientList(StoreReader& reader, int count, RecipientList& list) {
  for (int i = 0; i < count; ++i) {
    RecipientEntry entry;
    entry.name = reader.readCountedString();
    entry.address = reader.readCountedString();
    reader.read32();  // not used
    list.push_back(std::move(entry));
  }
}

}  // namespace kestron
