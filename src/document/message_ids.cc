#include "document/message_ids.h"

#include "document/mail_addresses.h"
#include "document/mail_fields.h"

namespace kestron {
namespace {

constexpr uint64_t kPrime = 1099511628211ULL;

std::string suffixOf(uint64_t key) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string suffix = ".";
  for (int shift = 60; shift >= 0; shift -= 4) {
    suffix.push_back(kHexDigits[(key >> shift) & 15]);
  }
  suffix.push_back('@');
  suffix.append(kMappedDomain);
  suffix.push_back('>');
  return suffix;
}

std::string idOf(std::string_view left, std::string_view suffix) {
  std::string id = "<";
  id.append(left);
  id.append(suffix);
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

ThreadIds::ThreadIds(uint64_t threadKey) : suffix_(suffixOf(threadKey)) {}

void ThreadIds::appendMessage(int32_t messageNumber, std::string& out) const {
  // "<", at most eleven characters of the number, the suffix.
  out.reserve(out.size() + 12 + suffix_.size());
  out.push_back('<');
  appendNumber(messageNumber, out);
  out.append(suffix_);
}

void ThreadIds::appendThread(std::string& out) const {
  out.append("<thread");
  out.append(suffix_);
}

std::string itemMessageId(uint64_t itemKey) { return idOf("item", suffixOf(itemKey)); }

}  // namespace kestron
