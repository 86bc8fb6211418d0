#include "store/store_header.h"

namespace kestron {

std::optional<StoreHeader> readStoreHeader(StoreReader& reader, int64_t fileLength) {
  reader.seek(0);
  std::string signature = reader.readText(static_cast<int64_t>(kStoreSignature.size()));
  reader.seek(7);
  reader.read16();  // read and not used
  uint8_t type = reader.readByte();
  if (!hasStoreSignature(signature) || !isValidItemType(type) ||
      fileLength < kMinimumStoreLength) {
    return std::nullopt;
  }
  StoreHeader header;
  header.itemType = static_cast<ItemType>(type);
  header.updated = reader.readTimestamp();
  reader.readTimestamp();  // a second timestamp, not used
  header.textLength = reader.read32();
  header.subject = reader.readCountedString();
  header.sectionName = reader.readCountedString();
  header.forumName = reader.readCountedString();
  reader.readCountedString();  // a fourth string, not used
  return header;
}

}  // namespace kestron
