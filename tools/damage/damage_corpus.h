// The damage corpus: forum threads and e-mail messages with typed-looking
// text, built with the store builder, each kept sound and damaged in five
// ways (one byte flipped, a 512-byte sector zeroed, 1 to 200 bytes cut
// out, the file cut short, four bytes flipped). Everything follows from
// one seed. Each item keeps what was put into it, so a checker can tell
// for every message whether the damage touched its bytes, and what its
// header and text must be.
//
// Every message text starts with a marker word of its own ("q0012x0034k":
// item, message, a check letter) and every mail part text starts and ends
// with one ("p0012s03k", "p0012e03k"), so that a text found anywhere in a
// document says whose it is.
#ifndef KESTRON_TOOLS_DAMAGE_DAMAGE_CORPUS_H_
#define KESTRON_TOOLS_DAMAGE_DAMAGE_CORPUS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store_layout.h"

namespace kestron::damage {

using Stamp = std::array<uint8_t, 6>;

struct ThreadMessageTruth {
  int32_t number = 0;
  int32_t parent = 0;
  Stamp posted{};
  std::string fromName;
  std::string fromAddress;
  std::string toName;
  std::string toAddress;
  uint8_t flags = 0;
  std::string text;  // as stored
  std::string marker;
  Span record;  // in the sound file
};

struct MailPartTruth {
  uint8_t kind = 0;
  std::string text;  // as stored; empty for a part without text
  std::string startMarker;
  std::string endMarker;
  Span entry;  // in the sound file
  Span textBytes;
};

enum class ItemKind { kThread, kEmail };

struct SoundItem {
  ItemKind kind = ItemKind::kThread;
  int index = 0;  // 1, 2, ... per kind
  std::string bytes;
  std::vector<ThreadMessageTruth> messages;
  std::vector<MailPartTruth> parts;  // every part, with or without text
  std::vector<Span> structural;      // lengths and counts, and the signature
  std::vector<size_t> recordEnds;    // where a cut leaves only whole records
};

enum class DamageKind {
  kSound,
  kByteFlipped,
  kSectorZeroed,
  kBytesCutOut,
  kCutShort,
  kFourBytesFlipped,
};
constexpr int kDamageKinds = 6;
const char* damageName(DamageKind kind);
char damageLetter(DamageKind kind);  // the last letter of the file name

struct Damage {
  DamageKind kind = DamageKind::kSound;
  std::vector<size_t> flipped;  // positions, each XORed with its mask
  std::vector<uint8_t> masks;
  size_t at = 0;      // zeroed or cut out from here; the new length when cut short
  size_t length = 0;  // bytes zeroed or cut out
};

// Which fields of the file the damage changed: none; only contents (text,
// names, numbers, dates, unused bytes: every field still stands where it
// stood); the file cut at the end of a whole record, which no reader can
// tell from a shorter sound file; or the layout (a length, a count, the
// signature, the type, or bytes cut out or cut off inside a record), after
// which a reader that follows the lengths goes astray.
enum class DamageReach { kNone, kContents, kCleanCut, kLayout };
const char* reachName(DamageReach reach);

struct DamagedItem {
  const SoundItem* sound = nullptr;
  Damage damage;
  std::string bytes;
  DamageReach reach = DamageReach::kNone;
  // Per message (thread) or per part (e-mail): the damage changed one of
  // its bytes (a thread record, or a part's entry or text).
  std::vector<bool> touched;
  // Per message or part: it stands behind the first changed byte.
  std::vector<bool> behindDamage;
  std::string fileName;  // e.g. T0012C.DAT
};

struct CorpusSize {
  int threads = 300;
  int emails = 200;
  int items() const { return threads + emails; }
};

// Item `serial` (0 to size.items() - 1: the threads, then the e-mails);
// each follows from the seed and its serial alone, so items can be built
// in any order and on any thread.
SoundItem buildItem(uint32_t seed, const CorpusSize& size, int serial);
SoundItem buildThreadItem(uint32_t seed, int index);
SoundItem buildEmailItem(uint32_t seed, int index);
Damage chooseDamage(DamageKind kind, const SoundItem& item, uint32_t seed);
DamagedItem damageItem(const SoundItem& item, const Damage& damage);
// The item's six files, the sound one first.
std::vector<DamagedItem> itemVariants(const SoundItem& item, uint32_t seed);
// Where a byte of the sound file outside the damage stands in the damaged one.
size_t damagedOffset(const Damage& damage, size_t at);

// A marker word: prefix letter, item, separator letter, number, check letter.
std::string markerWord(char prefix, int item, char separator, int number, int digits);
// The position just behind a whole marker word of this shape starting at
// `at` with a right check letter, or 0.
size_t markerEnd(std::string_view text, size_t at, char prefix, char separator,
                 int digits);

}  // namespace kestron::damage

#endif  // KESTRON_TOOLS_DAMAGE_DAMAGE_CORPUS_H_
