// The console line of a damaged file: where the damage was met and what
// was found there, then what became of the file: converted as far as it
// could be read (and whether /R would recover more), or what /R skipped.
// A damaged file is still converted and counted; its line is an error
// line, so the run ends with exit status 1.
#ifndef KESTRON_DRIVER_DAMAGE_REPORT_H_
#define KESTRON_DRIVER_DAMAGE_REPORT_H_

#include <cstdint>
#include <string_view>

#include "store/store_damage.h"

namespace kestron {

class TextWriter;
struct ThreadDamage;

struct DamageReport {
  DamageFound first;
  bool recovering = false;
  int64_t skippedBytes = 0;
  int32_t skippedPlaces = 0;
  // Recovery found the next sound record inside a text and read on there.
  bool readOn = false;
  bool recoveryFindsMore = false;
};

DamageReport threadDamageReport(const ThreadDamage& damage, bool recovering);
DamageReport itemDamageReport(const ItemDamage& damage, bool recovering);

// Prints the line; nothing for a file without damage.
void printDamage(TextWriter& console, std::string_view inputName,
                 const DamageReport& report);

}  // namespace kestron

#endif  // KESTRON_DRIVER_DAMAGE_REPORT_H_
