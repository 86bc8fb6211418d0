#include "document/flowed_lines.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "document/mail_text.h"
#include "text/line_filler.h"

namespace kestron {
namespace {

bool needsStuffing(std::string_view line) {
  return !line.empty() &&
         (line.front() == ' ' || line.front() == '>' || line.starts_with("From "));
}

// The blanks (a TAB counting as one) at the end of the body bytes a
// broken line used up: the filler leaves them out of the line.
size_t trailingBlanks(std::string_view used) {
  size_t count = 0;
  while (count < used.size()) {
    char c = used[used.size() - 1 - count];
    if (c != ' ' && c != '\t') break;
    ++count;
  }
  return count;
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
// `out.give(next)`. Each line ends with `lineEnd` (one or two bytes).
template <class Out>
void writeFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                      std::string& scratch, std::string_view lineEnd, Out& out) {
  const auto length = static_cast<int32_t>(body.size());
  FilledLines lines(body, width, tabWidth, scratch);
  FilledLine batch[kLinesPerBatch];
  int32_t start = 0;
  // The room stays in registers from line to line.
  Room room = out.take(0);
  while (const size_t count = lines.next(batch, kLinesPerBatch)) {
    for (size_t k = 0; k < count; ++k) {
      std::string_view line = batch[k].text;
      const int32_t remaining = batch[k].remaining;
      // The line used the body bytes from start to end; placing the body's
      // last word can count one byte beyond the body.
      const int32_t end = std::min(length, length - remaining);
      std::string_view used(body.data() + start, static_cast<size_t>(end - start));
      start = end;
      const bool hard = remaining <= 0 || used.ends_with('\n');
      // The blanks the break used up: a broken line that is a view into
      // the body is followed there by them and nothing else.
      size_t blanks = 0;
      if (!hard) {
        blanks =
            line.data() == used.data() ? used.size() - line.size() : trailingBlanks(used);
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
      if (needsStuffing(line)) *put++ = ' ';
      if (hard) {
        // A CR of a stored CR LF ends the line with its LF.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == "--" && used.starts_with("-- ") && used.size() <= 4) {
          line = "-- ";
        }
      }
      if (copyPrintableAscii(line, put)) {
        put += line.size();
      } else {
        put = putBodyText(line, put);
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

size_t putFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                      std::string& scratch, std::string& room, size_t at,
                      std::string_view lineEnd) {
  // Room for the lines of most bodies at once: typed text grows by a soft
  // blank now and then; a line that needs more has it made below.
  const size_t likely =
      at + body.size() + body.size() / (lineEnd.size() > 1 ? 2 : 4) + 64;
  if (room.size() < likely) room.resize(likely);
  // The filler leaves out NUL markers and turns TABs into blanks: the
  // lines of a plain body are their own UTF-8 text, made by the filler as
  // it goes through the whole body, which tells a body of another kind.
  if (std::optional<size_t> end = putFlowedBodyLines(body, width, tabWidth, scratch, room,
                                                     at, lineEnd.size() > 1)) {
    return *end;
  }
  return putFlowedLinesOfAnyBody(body, width, tabWidth, scratch, room, at, lineEnd);
}

size_t putFlowedLinesOfAnyBody(std::string_view body, int32_t width, int32_t tabWidth,
                               std::string& scratch, std::string& room, size_t at,
                               std::string_view lineEnd) {
  StringRoom out{room, at};
  writeFlowedLines(body, width, tabWidth, scratch, lineEnd, out);
  return out.end;
}

void appendFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                       std::string& scratch, std::string& out) {
  out.resize(putFlowedLines(body, width, tabWidth, scratch, out, out.size()));
}

void appendStoredLines(std::string_view body, std::string& out) {
  std::string clean;
  while (!body.empty()) {
    size_t end = body.find('\n');
    std::string_view line = body.substr(0, end);
    body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.find('\0') != std::string_view::npos) {
      clean.assign(line);
      std::erase(clean, '\0');
      line = clean;
    }
    appendBodyText(line, out);
    out.push_back('\n');
  }
}

}  // namespace kestron
