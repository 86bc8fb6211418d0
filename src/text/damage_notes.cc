#include "text/damage_notes.h"

#include "store/store_damage.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

// "1 byte", "2 bytes", with `what` between the number and the noun.
std::string bytesText(int64_t count, std::string_view what = {}) {
  std::string text = std::to_string(count);
  text.push_back(' ');
  if (!what.empty()) {
    text.append(what);
    text.push_back(' ');
  }
  text.append(count == 1 ? "byte" : "bytes");
  return text;
}

}  // namespace

// The notes are built by appending: g++ 12 at -O3 takes some concatenations
// of short strings for overlapping copies.
std::string skippedNote(const SkippedBytes& skipped) {
  std::string note = bytesText(skipped.count, "damaged");
  if (skipped.places > 1) {
    note.append(" skipped in ");
    note.append(std::to_string(skipped.places));
    note.append(" places from byte ");
  } else {
    note.append(" skipped at byte ");
  }
  note.append(std::to_string(skipped.at));
  return note;
}

std::string missingNote(int64_t missingBytes) {
  std::string note = bytesText(missingBytes);
  note.append(" missing: the file ends inside this text");
  return note;
}

std::string cutNote(const CutText& cut) {
  if (!cut.byNextRecord) return missingNote(cut.missingBytes);
  std::string note = "text ends at byte ";
  note.append(std::to_string(cut.endsAt));
  note.append(", short of its stated length");
  return note;
}

std::vector<std::string> notesBehind(const ThreadDamage& damage, int64_t record) {
  std::vector<std::string> notes;
  if (const CutText* cut = damage.cutOf(record)) notes.push_back(cutNote(*cut));
  if (const SkippedBytes* skipped = damage.skippedAfter(record)) {
    notes.push_back(skippedNote(*skipped));
  }
  return notes;
}

}  // namespace kestron
