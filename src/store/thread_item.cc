#include "store/thread_item.h"

#include "store/message_body.h"

namespace kestron {

std::optional<ThreadMessageItem> readThreadMessage(StoreReader& reader,
                                                   int32_t recordPosition) {
  reader.seek(recordPosition);
  reader.read16();  // the header length; the fields are read in sequence
  if (reader.atEnd()) return std::nullopt;
  ThreadMessageItem item;
  item.messageNumber = reader.read32();
  item.parentNumber = reader.read32();
  reader.skip(8);
  reader.skip(1);
  item.posted = reader.readTimestamp();
  reader.skip(6);
  item.fromName = reader.readCountedString();
  item.fromAddress = reader.readCountedString();
  item.toName = reader.readCountedString();
  item.toAddress = reader.readCountedString();
  item.flags = reader.readByte();
  int16_t textLength = reader.read16();
  item.text = readMessageBody(reader, textLength);
  return item;
}

}  // namespace kestron
