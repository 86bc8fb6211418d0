#include "document/message_ids.h"

#include <cstdio>

#include "document/mail_addresses.h"

namespace kestron {
namespace {

constexpr uint64_t kPrime = 1099511628211ULL;

std::string hexOf(uint64_t key) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(key));
  return text;
}

std::string idOf(std::string_view left, uint64_t key) {
  std::string id = "<";
  id.append(left);
  id.push_back('.');
  id.append(hexOf(key));
  id.push_back('@');
  id.append(kMappedDomain);
  id.push_back('>');
  return id;
}

}  // namespace

void IdHash::add(std::string_view field) {
  for (char c : field) {
    value_ = (value_ ^ static_cast<uint8_t>(c)) * kPrime;
  }
  value_ *= kPrime;  // the byte 0 after the field
}

void IdHash::add(int64_t number) { add(std::to_string(number)); }

std::string threadMessageId(uint64_t threadKey, int32_t messageNumber) {
  return idOf(std::to_string(messageNumber), threadKey);
}

std::string threadRootId(uint64_t threadKey) {
  return idOf("thread", threadKey);
}

std::string itemMessageId(uint64_t itemKey) { return idOf("item", itemKey); }

}  // namespace kestron
