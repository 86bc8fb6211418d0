// The signs of a store record that cannot be sound, taken from the
// format's own rules, and the walk the converter's plain scan makes over a
// thread's records. The damage benchmark counts how often each sign shows
// on the records of sound files (where it must never show) and on the
// records and positions damage leaves, as the groundwork for a recovery
// that names the damage and finds the next sound record. It is a copy of
// the format's rules of its own on purpose, apart from the converter's
// record view (src/store/thread_record.h) that it measures: a yardstick
// that shares the code it measures would agree with that code's faults.
#ifndef KESTRON_TOOLS_DAMAGE_RECORD_SIGNS_H_
#define KESTRON_TOOLS_DAMAGE_RECORD_SIGNS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store_layout.h"

namespace kestron::damage {

// Signs of a thread record at one position.
enum ThreadSign : int {
  kHeaderLengthShort,     // below 36, the fixed fields and four empty strings
  kHeaderLengthMismatch,  // not 36 plus the lengths of the four strings
  kStringPastHeader,      // the strings end behind the flags the header length implies
  kHeadPastEnd,           // the header or the text length field past the file's end
  kTextLengthNegative,    // the top bit of the 16-bit text length set
  kTextPastEnd,           // the text runs past the file's end
  kNumberNotPositive,     // message number 0 or below
  kParentNegative,        // reply-to number below 0
  kParentIsSelf,          // a reply to itself
  kTimeOutOfRange,        // second or minute above 59, hour above 23
  kDateOutOfRange,        // day above 31, month above 12
  kDayOrMonthZero,        // day or month 0 in a timestamp that is not all zero
  kParentAbove,           // a reply to a higher message number
  kFlagsUnknownBits,      // a flag bit other than the private bit (4)
  kUnusedBytesSet,        // a byte of the fields a sound record leaves 0
  kControlInName,         // a byte below 32 in a name or address
  kThreadSignCount,
};

// How far a sign can be trusted never to show on a sound file.
enum class Trust {
  kFormat,   // the format's own rules rule it out
  kMeaning,  // what the field means rules it out (a clock reading, a count)
  kNone,     // only the files seen so far lack it, or sound files may show it
};
const char* trustName(Trust trust);

struct SignInfo {
  const char* name;
  const char* rule;
  Trust trust;
};
const SignInfo& threadSignInfo(int sign);

// The signs the record at `at` shows, one bit per ThreadSign.
uint32_t threadRecordSigns(const Bytes& file, size_t at);
// The bits of the signs trusted at least as far as `trust`.
uint32_t trustedThreadSigns(Trust trust);

// The record's length on the file as its lengths state it: header length
// plus 2 plus text length (0 when that would not move forward).
size_t statedRecordLength(const Bytes& file, size_t at);

// The positions the converter's scan reads records from, walking the
// lengths from the preamble as it does, and how the walk ended.
struct PlainScan {
  std::vector<size_t> positions;
  bool preambleNegative = false;
  bool preamblePastEnd = false;
  bool stoppedOnLength = false;  // a negative or backward length ended it
  size_t end = 0;                // where the walk stopped
};
PlainScan plainScan(const Bytes& file);

// Signs of an e-mail message, over the whole file.
enum MailSign : int {
  kMailHeadPastEnd,       // a field before the part texts past the file's end
  kMailCountNegative,     // a 16-bit recipient count below 0
  kMailPartSizeNegative,  // a text part's size below 0
  kMailPartSizeAbove,     // a text part's size above 65,534
  kMailTextsPastEnd,      // the part texts end behind the file's end
  kMailTrailingBytes,     // bytes after the last part text
  kMailCountLarge,        // a 16-bit recipient count above 255
  kMailPartKindUnknown,   // a part kind other than 0 to 5
  kMailNoTextPart,        // no part with text
  kMailDateOutOfRange,    // the message date's fields out of range
  kMailControlInSubject,  // a byte below 32 in the subject, sender or address
  kMailSignCount,
};
const SignInfo& mailSignInfo(int sign);
uint32_t mailSigns(const Bytes& file);
uint32_t trustedMailSigns(Trust trust);

}  // namespace kestron::damage

#endif  // KESTRON_TOOLS_DAMAGE_RECORD_SIGNS_H_
