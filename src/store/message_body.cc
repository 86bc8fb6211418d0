#include "store/message_body.h"

#include <algorithm>

#include "store/store_reader.h"

namespace kestron {

std::string readMessageBody(StoreReader& reader, int32_t statedLength) {
  std::string body;
  readMessageBody(reader, statedLength, body);
  return body;
}

void readMessageBody(StoreReader& reader, int32_t statedLength, std::string& body) {
  int32_t stated = std::max(statedLength, 0);
  int32_t wanted = std::min(stated, kLargestBody);
  reader.readText(wanted, body);
  if (stated > wanted) reader.skip(stated - wanted);
}

std::span<char> lendMessageBody(StoreReader& reader, int32_t statedLength,
                                std::string& storage) {
  int32_t stated = std::max(statedLength, 0);
  int32_t wanted = std::min(stated, kLargestBody);
  std::span<char> body = reader.lendText(wanted, storage);
  if (stated > wanted) reader.skip(stated - wanted);
  return body;
}

}  // namespace kestron
