// The item kinds a store file can hold, with the display names that the
// console, the documents and the index show. Codes 0, 4 and 7 to 255 are
// not valid; 4 has an empty name that is never shown.
#ifndef KESTRON_STORE_ITEM_TYPE_H_
#define KESTRON_STORE_ITEM_TYPE_H_

#include <cstdint>
#include <string_view>

namespace kestron {

enum class ItemType : uint8_t {
  EmailMessage = 1,
  ForumMessage = 2,
  ForumThread = 3,
  DisplayArticle = 5,
  EnsStory = 6,
};

inline constexpr int kItemTypeCount = 6;

// The bit of the flags byte of a forum message or a thread record that
// marks the message private.
inline constexpr uint8_t kPrivateFlag = 4;

// True for the codes a store file may carry: 1, 2, 3, 5 and 6.
bool isValidItemType(uint8_t code);
// The display name of a code 1 to 6 ("" for 4 and for any other code).
std::string_view itemTypeName(uint8_t code);
inline std::string_view itemTypeName(ItemType type) {
  return itemTypeName(static_cast<uint8_t>(type));
}

}  // namespace kestron

#endif  // KESTRON_STORE_ITEM_TYPE_H_
