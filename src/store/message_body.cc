#include "store/message_body.h"

#include <algorithm>

#include "store/store_reader.h"

namespace kestron {

std::string readMessageBody(StoreReader& reader, int32_t statedLength) {
  int32_t stated = std::max(statedLength, 0);
  int32_t wanted = std::min(stated, kLargestBody);
  std::string body = reader.readText(wanted);
  if (stated > wanted) reader.skip(stated - wanted);
  return body;
}

}  // namespace kestron
