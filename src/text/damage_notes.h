// What a document recovered under /R tells of its item's damage, where it
// was: the bytes recovery skipped behind a thread message (or before the
// first), and a text cut short, by the file's end or where the next sound
// message was found inside it. The words of each note are made here, for
// every output alike: a text document writes each note as a line in
// brackets, behind the message it follows (document_lines.h); mail gives
// the message the same words in an X-Kestron-Damaged field, its body as a
// sound one's (mail_fields.h).
#ifndef KESTRON_TEXT_DAMAGE_NOTES_H_
#define KESTRON_TEXT_DAMAGE_NOTES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

struct CutText;
struct SkippedBytes;
struct ThreadDamage;

// "412 damaged bytes skipped at byte 10532", or "... in 3 places from
// byte 10532".
std::string skippedNote(const SkippedBytes& skipped);
// "text ends at byte 5120, short of its stated length" (where a sound
// record, or the remains of one the damage cut into, begin inside it), or
// "93 bytes missing: the file ends inside this text".
std::string cutNote(const CutText& cut);
std::string missingNote(int64_t missingBytes);

// The notes that stand behind the thread message whose record starts at
// `record` (-1: before the first message), in file order: its cut text,
// then the bytes skipped behind it. Empty when there are none.
std::vector<std::string> notesBehind(const ThreadDamage& damage, int64_t record);

}  // namespace kestron

#endif  // KESTRON_TEXT_DAMAGE_NOTES_H_
