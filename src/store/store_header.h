// The common header every store file begins with: the "VIS" signature, the
// item type byte, the "Last updated" timestamp, the display article's text
// length and four counted strings (subject, section, forum, one unused).
// readStoreHeader validates a file and reads the header.
#ifndef KESTRON_STORE_STORE_HEADER_H_
#define KESTRON_STORE_STORE_HEADER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/item_type.h"
#include "store/store_reader.h"

namespace kestron {

// The three bytes every store file begins with.
inline constexpr std::string_view kStoreSignature = "VIS";
inline constexpr int64_t kMinimumStoreLength = 31;
// Where the item type byte stands.
inline constexpr int64_t kItemTypeOffset = 9;
// Where a display article's text length stands.
inline constexpr int64_t kDisplayTextLengthAt = 22;

struct StoreHeader {
  ItemType itemType = ItemType::EmailMessage;
  StoreTimestamp updated{};
  int32_t textLength = 0;
  std::string subject;
  std::string sectionName;
  std::string forumName;
};

// Whether `start`, the first bytes of a file, begins with the signature.
inline bool hasStoreSignature(std::string_view start) {
  return start.starts_with(kStoreSignature);
}

// Returns the header with the reader just behind the fourth string, or
// nullopt when the file is not a store file of a known type.
std::optional<StoreHeader> readStoreHeader(StoreReader& reader, int64_t fileLength);

}  // namespace kestron

#endif  // KESTRON_STORE_STORE_HEADER_H_
