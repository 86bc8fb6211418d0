#include "store/thread_record.h"

namespace kestron {

std::optional<RecordText> ThreadRecord::fieldsPastTheBytes(
    LentThreadMessage& message) const {
  if (held_ != inFile_) return std::nullopt;
  // The file ends inside the fields: a string it cuts keeps the bytes
  // present, one whose length byte lies past the end is empty, and every
  // field behind reads as zeros.
  int64_t at = kFirstStringAt;
  for (std::string_view* text :
       {&message.fromName, &message.fromAddress, &message.toName, &message.toAddress}) {
    uint8_t length = byteAt(at);
    int64_t present = std::clamp<int64_t>(held_ - (at + 1), 0, length);
    *text = present > 0 ? std::string_view(reinterpret_cast<const char*>(bytes_ + at + 1),
                                           static_cast<size_t>(present))
                        : std::string_view();
    at += 1 + length;
  }
  message.messageNumber = messageNumber();
  message.parentNumber = parentNumber();
  message.posted = posted();
  message.flags = byteAt(at);
  return RecordText{at + 1, value16(at + 1)};
}

}  // namespace kestron
