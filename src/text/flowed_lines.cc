#include "text/flowed_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "text/line_filler.h"
#include "text/screen_text.h"

namespace kestron {
namespace {

// Whether the line as written gets the stuffing space in front: a line
// that begins with a space, ">" or "From ", where a broken line is
// followed by spaces (the soft one at least), so that an empty broken
// line and "From" broken behind its blank begin with one too.
bool needsStuffing(std::string_view line, bool hard) {
  if (line.empty()) return !hard;
  return line.front() == ' ' || line.front() == '>' || line.starts_with("From ") ||
         (!hard && line == "From");
}

// Whether the byte 0 at body position `at` is the body's own.
bool isStored(StoredNuls storedNuls, size_t at) {
  return std::binary_search(storedNuls.begin(), storedNuls.end(), at);
}

// The blanks (a TAB counting as one) at the end of the body bytes a broken
// line used up, from body position `from` on: the filler leaves them out
// of the line. The bytes 0 of removed codes among them are passed over
// (they take no column, and the blank before them parts two words); a
// stored one is a character and ends them.
size_t trailingBlanks(std::string_view used, size_t from, StoredNuls storedNuls) {
  size_t count = 0;
  for (size_t at = used.size(); at > 0; --at) {
    const char c = used[at - 1];
    if (c == ' ' || c == '\t') {
      ++count;
    } else if (c != '\0' || isStored(storedNuls, from + at - 1)) {
      break;
    }
  }
  return count;
}

// The columns the body bytes of a broken line took that holds nothing but
// blanks, TABs and removed codes: its indentation, kept as blanks.
size_t usedColumns(std::string_view used, int32_t tabWidth) {
  int64_t column = 1;
  for (char c : used) {
    if (c == '\t') {
      column = ((column + tabWidth) / tabWidth) * tabWidth + 1;
    } else if (c != '\0') {
      ++column;
    }
  }
  return static_cast<size_t>(column - 1);
}

// The line the filler made of the body bytes `used` (from body position
// `from` on), made again from them into `out`: a stored byte 0 stays (it
// shows as the sign for a null and, as in the filler, takes no column),
// a byte 0 of a removed code goes, a TAB runs to its stop, the LF that
// ended the line and the blanks at its end go.
void lineFromUsedBytes(std::string_view used, size_t from, StoredNuls storedNuls,
                       int32_t tabWidth, std::string& out) {
  out.clear();
  int64_t column = 1;
  for (size_t k = 0; k < used.size(); ++k) {
    const char c = used[k];
    if (c == '\n') break;
    if (c == '\0') {
      if (isStored(storedNuls, from + k)) out.push_back(c);
    } else if (c == '\t') {
      const int64_t stop = ((column + tabWidth) / tabWidth) * tabWidth;
      out.append(static_cast<size_t>(stop - column + 1), ' ');
      column = stop + 1;
    } else {
      out.push_back(c);
      ++column;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
}

// Room enough for the blanks of most breaks, written at once.
constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Lines taken from the filler at a time.
constexpr size_t kLinesPerBatch = 64;

char* putBlanks(size_t count, char* to) {
  // The room asked for a line leaves sixteen bytes for them.
  std::memcpy(to, kBlanks, sizeof kBlanks);
  for (size_t at = sizeof kBlanks; at < count; ++at) to[at] = ' ';
  return to + count;
}

// Free room to write into: the bytes from `next` to `end`.
struct Room {
  char* next;
  char* end;
};

// The lines of `body` written one after another into the room `out`
// gives: `out.take(least)` gives room for at least `least` bytes, once the
// bytes written into the room it gave before are handed back with
// `out.give(next)`. Each line ends with `lineEnd` (one or two bytes). A
// line whose used bytes hold a stored byte 0 (every line, with
// `fromUsedBytes`) is made from those bytes.
template <class Out>
void writeFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                      std::string& scratch, std::string_view lineEnd,
                      StoredNuls storedNuls, bool fromUsedBytes, Out& out) {
  const auto length = static_cast<int32_t>(body.size());
  FilledLines lines(body, width, tabWidth, scratch);
  FilledLine batch[kLinesPerBatch];
  int32_t start = 0;
  size_t nextNul = 0;
  std::string made;
  // The last line is continued by the next, which then begins no line.
  bool continued = false;
  // The room stays in registers from line to line.
  Room room = out.take(0);
  while (const size_t count = lines.next(batch, kLinesPerBatch)) {
    for (size_t k = 0; k < count; ++k) {
      std::string_view line = batch[k].text;
      const int32_t remaining = batch[k].remaining;
      // The line used the body bytes from start to end; placing the body's
      // last word can count one byte beyond the body.
      const int32_t end = std::min(length, length - remaining);
      const auto from = static_cast<size_t>(start);
      std::string_view used(body.data() + start, static_cast<size_t>(end - start));
      start = end;
      while (nextNul < storedNuls.size() && storedNuls[nextNul] < from) ++nextNul;
      const bool holdsStored =
          nextNul < storedNuls.size() && storedNuls[nextNul] < static_cast<uint32_t>(end);
      if (holdsStored || fromUsedBytes) {
        lineFromUsedBytes(used, from, storedNuls, tabWidth, made);
        line = made;
      }
      const bool hard = remaining <= 0 || used.ends_with('\n');
      // The blanks the break used up: a broken line that is a view into
      // the body is followed there by them and nothing else.
      size_t blanks = 0;
      if (!hard) {
        blanks = line.empty()                 ? usedColumns(used, tabWidth)
                 : line.data() == used.data() ? used.size() - line.size()
                                              : trailingBlanks(used, from, storedNuls);
      }
      // The stuffing blank, the characters, the blanks and the soft blank
      // (sixteen at least), the line end.
      const size_t most =
          1 + kLongestCharacter * line.size() + std::max<size_t>(blanks + 1, 16) + 2;
      if (static_cast<size_t>(room.end - room.next) < most) {
        out.give(room.next);
        room = out.take(most);
      }
      char* put = room.next;
      const bool starts = !continued;
      continued = false;
      if (starts && needsStuffing(line, hard)) *put++ = ' ';
      if (hard && starts && line == "--" && used.starts_with("-- ") && used.size() <= 4) {
        line = "-- ";
      }
      if (copyPrintableAscii(line, put)) {
        put += line.size();
      } else {
        put = putBodyText(line, put);
      }
      if (!hard && blanks == 0 && line == "--") {
        // Written "-- ", a broken line would be read as a signature mark,
        // which is never soft: the next line goes on in this one instead.
        room.next = put;
        continued = true;
        continue;
      }
      if (!hard) put = putBlanks(blanks + 1, put);
      *put++ = lineEnd.front();
      if (lineEnd.size() > 1) *put++ = lineEnd.back();
      room.next = put;
    }
  }
  out.give(room.next);
}

// Room in a string from a position on, grown when a line needs it.
struct StringRoom {
  std::string& room;
  size_t end;

  Room take(size_t least) {
    if (room.size() - end < least) {
      room.resize(std::max(2 * room.size(), end + least));
    }
    return {room.data() + end, room.data() + room.size()};
  }
  void give(const char* next) { end = static_cast<size_t>(next - room.data()); }
};

}  // namespace

void findStoredNuls(std::string_view body, std::vector<uint32_t>& out) {
  for (size_t at = body.find('\0'); at != std::string_view::npos;
       at = body.find('\0', at + 1)) {
    out.push_back(static_cast<uint32_t>(at));
  }
}

size_t putFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                      std::string& scratch, std::string& room, size_t at,
                      std::string_view lineEnd, StoredNuls storedNuls) {
  // Room for the lines of most bodies at once: typed text grows by a soft
  // blank now and then; a line that needs more has it made below.
  const size_t likely =
      at + body.size() + body.size() / (lineEnd.size() > 1 ? 2 : 4) + 64;
  if (room.size() < likely) room.resize(likely);
  // The filler leaves out NUL markers and turns TABs into blanks: the
  // lines of a plain body are their own UTF-8 text, made by the filler as
  // it goes through the whole body, which tells a body of another kind. A
  // body with bytes 0 of its own is of another kind: they show.
  if (storedNuls.empty()) {
    if (std::optional<size_t> end = putFlowedBodyLines(body, width, tabWidth, scratch,
                                                       room, at, lineEnd.size() > 1)) {
      return *end;
    }
  }
  return putFlowedLinesOfAnyBody(body, width, tabWidth, scratch, room, at, lineEnd,
                                 storedNuls);
}

size_t putFlowedLinesOfAnyBody(std::string_view body, int32_t width, int32_t tabWidth,
                               std::string& scratch, std::string& room, size_t at,
                               std::string_view lineEnd, StoredNuls storedNuls) {
  StringRoom out{room, at};
  writeFlowedLines(body, width, tabWidth, scratch, lineEnd, storedNuls, false, out);
  return out.end;
}

size_t putFlowedLinesFromUsedBytes(std::string_view body, int32_t width, int32_t tabWidth,
                                   std::string& scratch, std::string& room, size_t at,
                                   std::string_view lineEnd) {
  StringRoom out{room, at};
  writeFlowedLines(body, width, tabWidth, scratch, lineEnd, {}, true, out);
  return out.end;
}

void appendFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                       std::string& scratch, std::string& out, StoredNuls storedNuls) {
  out.resize(
      putFlowedLines(body, width, tabWidth, scratch, out, out.size(), "\n", storedNuls));
}

void appendStoredLines(std::string_view body, std::string& out, StoredNuls storedNuls) {
  std::string clean;
  size_t offset = 0;
  while (!body.empty()) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    const size_t taken = end == std::string_view::npos ? body.size() : end + 1;
    body.remove_prefix(taken);
    if (line.find('\0') != std::string_view::npos) {
      clean.clear();
      for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] != '\0' || isStored(storedNuls, offset + k)) clean.push_back(line[k]);
      }
      line = clean;
    }
    offset += taken;
    appendBodyText(line, out);
    out.push_back('\n');
  }
}

}  // namespace kestron
