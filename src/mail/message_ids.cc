#include "mail/message_ids.h"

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

#include "mail/mail_addresses.h"
#include "mail/mail_fields.h"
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

void putLittleEndian(uint64_t value, char* to) {
  for (int k = 0; k < 8; ++k) to[k] = static_cast<char>(value >> (8 * k));
}

void addLength(XXH3_state_t* state, uint64_t length) {
  char bytes[8];
  putLittleEndian(length, bytes);
  XXH3_128bits_update(state, bytes, sizeof bytes);
}

// Appends a field as it goes into the hash: its length, then its bytes.
void appendField(std::string_view field, std::string& out) {
  char length[8];
  putLittleEndian(field.size(), length);
  out.append(length, sizeof length);
  out.append(field);
}

void appendHexOf(const XXH128_hash_t& hash, std::string& out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  char digits[2 * sizeof canonical.digest];
  for (size_t k = 0; k < sizeof canonical.digest; ++k) {
    digits[2 * k] = kHexDigits[canonical.digest[k] >> 4];
    digits[2 * k + 1] = kHexDigits[canonical.digest[k] & 15];
  }
  out.append(digits, sizeof digits);
}

// The hash of `fields` (bytes as appendField makes them) and one field
// more, in one go; the same as an IdHash fed the same fields.
void appendHexWith(const std::string& fields, std::string_view last, std::string& out) {
  // Store names are short: the bytes fit on the stack but for odd callers.
  const size_t size = fields.size() + 8 + last.size();
  char onStack[1024];
  std::string onHeap;
  char* bytes = onStack;
  if (size > sizeof onStack) {
    onHeap.resize(size);
    bytes = onHeap.data();
  }
  std::memcpy(bytes, fields.data(), fields.size());
  putLittleEndian(last.size(), bytes + fields.size());
  if (!last.empty()) std::memcpy(bytes + fields.size() + 8, last.data(), last.size());
  appendHexOf(XXH3_128bits(bytes, size), out);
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
  char bytes[8];
  putLittleEndian(static_cast<uint64_t>(number), bytes);
  add(std::string_view(bytes, sizeof bytes));
}

void IdHash::appendHex(std::string& out) const {
  appendHexOf(XXH3_128bits_digest(stateOf(state_)), out);
}

ForumIds::ForumIds(std::string_view forumName, std::string_view sectionName) {
  appendField(itemTypeName(ItemType::ForumMessage), messages_);
  appendField(itemTypeName(ItemType::ForumThread), threads_);
  for (std::string* fields : {&messages_, &threads_}) {
    appendField(forumName, *fields);
    appendField(sectionName, *fields);
  }
}

void ForumIds::appendMessage(int32_t number, std::string& out) const {
  char bytes[8];
  putLittleEndian(static_cast<uint64_t>(int64_t{number}), bytes);
  out.push_back('<');
  appendNumber(number, out);
  out.push_back('.');
  appendHexWith(messages_, std::string_view(bytes, sizeof bytes), out);
  appendDomain(out);
}

void ForumIds::appendThread(std::string_view subject, std::string& out) const {
  out.append("<thread.");
  appendHexWith(threads_, subject, out);
  appendDomain(out);
}

std::string itemMessageId(const IdHash& hash) {
  std::string id = "<item.";
  hash.appendHex(id);
  appendDomain(id);
  return id;
}

}  // namespace kestron
