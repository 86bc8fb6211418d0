#include "document/message_ids.h"

#include <cstring>
#include <new>

// The hash library, compiled into this one file: every build runs this
// code and gives the same bytes. A build that asks for plain code takes
// the library's scalar path in place of its vector code.
#define XXH_INLINE_ALL
#if defined(KESTRON_PLAIN_HASH)
#define XXH_VECTOR 0  // XXH_SCALAR
#endif
#include <xxhash.h>

#include "document/mail_addresses.h"
#include "document/mail_fields.h"
#include "store/item_type.h"

namespace kestron {
namespace {

// The state is held in place as plain bytes: it has no pointer into
// itself (its secret is the library's constant one), so a byte copy of it
// is a copy of the hash.
XXH3_state_t* stateOf(unsigned char* bytes) {
  return std::launder(reinterpret_cast<XXH3_state_t*>(bytes));
}
const XXH3_state_t* stateOf(const unsigned char* bytes) {
  return std::launder(reinterpret_cast<const XXH3_state_t*>(bytes));
}

void addLength(XXH3_state_t* state, uint64_t length) {
  unsigned char bytes[8];
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(length >> (8 * k));
  XXH3_128bits_update(state, bytes, sizeof bytes);
}

// "@kestron.invalid>"
void appendDomain(std::string& out) {
  out.push_back('@');
  out.append(kMappedDomain);
  out.push_back('>');
}

}  // namespace

IdHash::IdHash(std::string_view kind) {
  static_assert(sizeof(XXH3_state_t) <= kStateSize);
  static_assert(alignof(XXH3_state_t) <= 64);
  std::memset(state_, 0, sizeof state_);
  XXH3_state_t* state = new (state_) XXH3_state_t;
  XXH3_128bits_reset(state);
  add(kind);
}

void IdHash::add(std::string_view field) {
  XXH3_state_t* state = stateOf(state_);
  addLength(state, field.size());
  XXH3_128bits_update(state, field.data(), field.size());
}

void IdHash::addNumber(int64_t number) {
  unsigned char bytes[8];
  const auto value = static_cast<uint64_t>(number);
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(value >> (8 * k));
  add(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

void IdHash::appendHex(std::string& out) const {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(stateOf(state_)));
  for (unsigned char byte : canonical.digest) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 15]);
  }
}

ForumIds::ForumIds(std::string_view forumName, std::string_view sectionName)
    : messages_(itemTypeName(ItemType::ForumMessage)),
      threads_(itemTypeName(ItemType::ForumThread)) {
  for (IdHash* hash : {&messages_, &threads_}) {
    hash->add(forumName);
    hash->add(sectionName);
  }
}

void ForumIds::appendMessage(int32_t number, std::string& out) const {
  IdHash hash = messages_;
  hash.addNumber(number);
  out.push_back('<');
  appendNumber(number, out);
  out.push_back('.');
  hash.appendHex(out);
  appendDomain(out);
}

void ForumIds::appendThread(std::string_view subject, std::string& out) const {
  IdHash hash = threads_;
  hash.add(subject);
  out.append("<thread.");
  hash.appendHex(out);
  appendDomain(out);
}

std::string itemMessageId(const IdHash& hash) {
  std::string id = "<item.";
  hash.appendHex(id);
  appendDomain(id);
  return id;
}

}  // namespace kestron
