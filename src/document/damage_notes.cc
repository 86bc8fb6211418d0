#include "document/damage_notes.h"

#include "document/document_settings.h"
#include "document/mail_headers.h"
#include "output/text_writer.h"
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

void writeNoteLine(std::string_view note, TextWriter& document) {
  std::string line = "[";
  line += note;
  line += ']';
  document.textLine(line);
  document.textLine({});
  document.textLine({});
}

void writeMissingNoteLine(const ItemDamage& damage, const DocumentSettings& settings,
                          TextWriter& document) {
  if (!settings.recover || damage.missingBytes <= 0) return;
  if (document.column() != 0) document.lineEnd();
  std::string line = "[";
  line.append(missingNote(damage.missingBytes));
  line.push_back(']');
  document.textLine(line);
}

void appendMissingField(const ItemDamage& damage, const DocumentSettings& settings,
                        std::string& head) {
  if (!settings.recover || damage.missingBytes <= 0) return;
  appendDamageField(missingNote(damage.missingBytes), head);
}

std::vector<std::string> notesBehind(const ThreadDamage& damage, int64_t record) {
  std::vector<std::string> notes;
  if (const CutText* cut = damage.cutOf(record)) notes.push_back(cutNote(*cut));
  if (const SkippedBytes* skipped = damage.skippedAfter(record)) {
    notes.push_back(skippedNote(*skipped));
  }
  return notes;
}

void appendDamageField(std::string_view note, std::string& head) {
  // The note's words, folded where the line would grow too long.
  HeaderField field("X-Kestron-Damaged", head);
  size_t at = 0;
  while (at < note.size()) {
    size_t end = note.find(' ', at);
    if (end == std::string_view::npos) end = note.size();
    field.token(note.substr(at, end - at));
    at = end + 1;
  }
  field.end();
}

}  // namespace kestron
