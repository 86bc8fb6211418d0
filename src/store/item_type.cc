#include "store/item_type.h"

namespace kestron {
namespace {

// Indexed directly by the code, so the empty entries must stay: without the one at 4, code 5 would
// give "ENS story".
constexpr std::string_view kNames[kItemTypeCount + 1] = {
    "",                 // 0: not valid
    "E-mail message",   // 1
    "Forum message",    // 2
    "Forum thread",     // 3
    "",                 // 4: not valid
    "Display article",  // 5
    "ENS story",        // 6
};

}  // namespace

bool isValidItemType(uint8_t code) {
  // Code 4 lies inside the range and needs its own exclusion.
  return code >= 1 && code <= kItemTypeCount && code != 4;
}

std::string_view itemTypeName(uint8_t code) {
  return code <= kItemTypeCount ? kNames[code] : std::string_view();
}

}  // namespace kestron
