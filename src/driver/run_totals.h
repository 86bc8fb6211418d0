// RunTotals counts, per item type 1 to 6, the files converted and their
// messages; a wildcard run prints them at its end.
#ifndef KESTRON_DRIVER_RUN_TOTALS_H_
#define KESTRON_DRIVER_RUN_TOTALS_H_

#include <array>
#include <cstdint>

#include "store/item_type.h"

namespace kestron {

struct RunTotals {
  // Indexed by the item type code; entry 0 is unused.
  std::array<int32_t, kItemTypeCount + 1> fileTotal{};
  std::array<int32_t, kItemTypeCount + 1> messageTotal{};
};

}  // namespace kestron

#endif  // KESTRON_DRIVER_RUN_TOTALS_H_
