// The line filler cuts a message body into lines of at most `width`
// columns: it breaks at blanks, ends a line at every LF, expands TABs to
// stops every `tabWidth` columns, gives NUL markers no column, and cuts a
// word longer than the line at the line's end. A single line (fillLine)
// looks only at a window of the body as long as a line (plus one byte per
// NUL marker); a whole body (writeFilledLines) looks at each byte about
// once, so a line costs work in proportion to the width either way.
#ifndef KESTRON_TEXT_LINE_FILLER_H_
#define KESTRON_TEXT_LINE_FILLER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestron {

class TextWriter;

// Returns the next line, trailing blanks removed, and lowers `remaining`
// (body bytes not yet used; body.size() before the first call) by what it
// used. The line starts at body position body.size() - remaining + 1,
// counting from 1. While `remaining` is greater than 0 every call lowers
// it by at least 1; placing the body's last word behind a blank can leave
// it at -1. A tab width below 2 is taken as 5, a width outside 1 to 32767
// as the nearest of those, and a `remaining` above body.size() as
// body.size(); with `remaining` at 0 or below the line is empty.
std::string nextLine(std::string_view body, int32_t width, int32_t tabWidth,
                     int32_t& remaining);

// The same line as nextLine, without a string of its own: a line that is a
// run of body bytes (no TAB and no NUL marker in its window) is a view into
// `body`; any other line is built in `scratch` and viewed there. The view
// lasts until `body` or `scratch` changes.
std::string_view fillLine(std::string_view body, int32_t width, int32_t tabWidth,
                          int32_t& remaining, std::string& scratch);

// One line of a body, and the body bytes not yet used behind it (as
// fillLine counts them in `remaining`).
struct FilledLine {
  std::string_view text;
  int32_t remaining = 0;
};

// The lines of a whole body one after another, each as fillLine gives it
// with `remaining` starting at the body's length, the body's bytes
// searched for NUL markers, TABs and LFs once, as writeFilledLines does.
// They come in batches, so that the filler's loop keeps its state in
// registers for many lines at a time.
class FilledLines {
 public:
  FilledLines(std::string_view body, int32_t width, int32_t tabWidth,
              std::string& scratch);

  // Puts the next lines, at most `capacity`, into `lines` and returns how
  // many; 0 when the body is used up. An empty body gives one empty line.
  // A line built in the scratch buffer (one with a TAB or a NUL marker)
  // ends its batch, since the next such line is built there too; every
  // other line is a view into the body. The lines last until the next call
  // or until `body` or `scratch` changes.
  size_t next(FilledLine* lines, size_t capacity);

 private:
  std::string_view body_;
  int32_t width_;
  int32_t tabWidth_;
  int32_t remaining_;
  int64_t runEnd_ = -1;
  bool first_ = true;
  std::string& scratch_;
};

// Writes the lines of the whole body to `document`, each closed by a line
// end, as the writer asks for them: one line, then more while body bytes
// remain, each as fillLine gives it with `remaining` starting at the
// body's length. Returns what is left of `remaining` at the end (0 or
// -1). A body's bytes are searched for NUL markers, TABs and LFs once,
// not once per line.
int32_t writeFilledLines(std::string_view body, int32_t width, int32_t tabWidth,
                         std::string& scratch, TextWriter& document);
// The same lines found with the 16-byte search alone, where
// writeFilledLines uses 32-byte vectors on a processor that has them: for
// the tests, which compare both.
int32_t writeFilledLinesNarrow(std::string_view body, int32_t width, int32_t tabWidth,
                               std::string& scratch, TextWriter& document);

// The lines of a whole body, as writeFilledLines finds them, written into
// `room` from position `at` on as flowed text (format=flowed, DelSp=yes),
// each ended by LF or, with `crLf`, by CR LF; returns where they end. A
// line the filler broke keeps the blanks (a TAB counting as one, NUL
// markers passed over) its break used up and gets one blank more, and a
// broken line of nothing but blanks, TABs and markers is as many blanks
// as the columns they took; a line that ended at an LF or at the body's
// end has none behind it. A line that begins, as written, with a blank,
// ">" or "From " gets a blank in front, and a line "--" that was stored
// as "-- " keeps its blank. Only a plain body's lines are their own text
// (printable ASCII, TABs, LFs and NUL markers): for a body with any other
// byte none is returned, and what was written from `at` on has no
// meaning. `room` grows when a line needs it and never shrinks; of its
// bytes only those of the lines are written.
std::optional<size_t> putFlowedBodyLines(std::string_view body, int32_t width,
                                         int32_t tabWidth, std::string& scratch,
                                         std::string& room, size_t at, bool crLf);
// The same with the 16-byte search and copies alone: for the tests.
std::optional<size_t> putFlowedBodyLinesNarrow(std::string_view body, int32_t width,
                                               int32_t tabWidth, std::string& scratch,
                                               std::string& room, size_t at, bool crLf);

}  // namespace kestron

#endif  // KESTRON_TEXT_LINE_FILLER_H_
