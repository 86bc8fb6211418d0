// Damage a store file shows by the format's own rules: a value no sound
// file can hold (a record's lengths that do not agree with its strings, a
// count or length below zero, a message number below 1) or a field or
// text that runs past the file's end. Each sign here fires on no sound
// file, whatever its contents: a damaged file that keeps to the rules
// (a flipped letter, a plausible number) shows none. The readers note the
// first sign they meet; the reading goes on as without it, so a document
// holds the same bytes whether or not anybody asks about the damage.
#ifndef KESTRON_STORE_STORE_DAMAGE_H_
#define KESTRON_STORE_STORE_DAMAGE_H_

#include <cstdint>

namespace kestron {

enum class DamageSign : uint8_t {
  None,
  // The file ends inside the common header's strings.
  HeaderCut,
  // A thread's preamble length is negative, or the preamble runs past the
  // file's end.
  PreambleNegative,
  PreambleCut,
  // A thread record: the file ends before its text length; its header
  // length is not 36 plus its four strings' lengths (the strings do not
  // end where the header says); its text length is below 0 (a single
  // item's 32-bit length too).
  RecordCut,
  RecordLengthsDisagree,
  TextLengthNegative,
  // A text the file ends inside of: a thread record's, a single item's,
  // or an e-mail's texts together.
  TextCut,
  // A thread record's text that runs into a sound record, as recovery
  // finds it.
  TextOverlapsRecord,
  // An e-mail: the file ends inside the fields before its texts; a 16-bit
  // recipient count below 0; a part's size below 0.
  FieldsCut,
  CountNegative,
  PartSizeNegative,
};

// The first sign a reader met, and where: the byte the damaged field or
// record starts at, or for a cut the file's end.
struct DamageFound {
  DamageSign sign = DamageSign::None;
  int64_t at = 0;
  bool found() const { return sign != DamageSign::None; }
  // Keeps the first sign noted.
  void note(DamageSign s, int64_t where) {
    if (sign == DamageSign::None) {
      sign = s;
      at = where;
    }
  }
};

// What reading a single item found: the first sign, and how many bytes of
// its text (of an e-mail, of its texts together) the file ends before.
struct ItemDamage {
  DamageFound first;
  int64_t missingBytes = 0;
};

}  // namespace kestron

#endif  // KESTRON_STORE_STORE_DAMAGE_H_
