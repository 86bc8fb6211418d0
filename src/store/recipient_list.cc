#include "store/recipient_list.h"

namespace kestron {

inline constexpr int kAddressColumn = 30;

void readRecipientList(StoreReader& reader, int count, TextWriter* document,
                       std::string& linePrefix) {
  for (int i = 0; i < count; ++i) {
    std::string name = reader.readCountedString();
    std::string address = reader.readCountedString();
    if (document) {
      document->text(linePrefix);
      document->text(name);
      document->moveToColumn(kAddressColumn);
      document->text(address);
      document->lineEnd();
    }
    reader.read32();  // not used
    linePrefix = kContinuationPrefix;
  }
}

}  // namespace kestron
