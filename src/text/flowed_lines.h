// A filled body as format=flowed lines with DelSp=yes: every line the
// filler broke ends with one space more than it holds, which a reader
// removes when it joins the line to the next, and every line that ended
// at a stored line end (or at the body's end) has no trailing space, so a
// client re-flows the filled paragraphs to its window while the stored
// line ends stay. A broken line keeps the blanks the break used up (so a
// joined paragraph has its words apart, also where a removed markup code
// stands behind the blank, and a word cut at the line's end joins whole),
// and a broken line of nothing but blanks, TABs and removed codes keeps
// the columns they took (its indentation); a line that begins, as written,
// with a space, ">" or "From " gets one space in front, which a reader
// removes; a stored signature mark "-- " keeps its space. Every stored
// byte shows as its character, a CR that ends a stored line too (so that
// blanks before it never make the line soft), and a stored byte 0 as the
// sign for a null, while the bytes 0 the markup step left in place of a
// code take no column and vanish. The positions of the body's own bytes 0
// are given, since after the markup step both kinds look alike.
#ifndef KESTRON_TEXT_FLOWED_LINES_H_
#define KESTRON_TEXT_FLOWED_LINES_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// The positions of a body's own bytes 0, ascending.
using StoredNuls = std::span<const uint32_t>;

// Appends the positions of the bytes 0 of `body` to `out`.
void findStoredNuls(std::string_view body, std::vector<uint32_t>& out);

// Appends the lines of `body` (markup codes resolved) filled at `width`,
// as UTF-8, each ended by LF.
void appendFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                       std::string& scratch, std::string& out,
                       StoredNuls storedNuls = {});

// The same lines written into `room` from position `at` on, each ended by
// `lineEnd` (LF, or CR LF); returns where they end. `room` grows when a
// line needs it and never shrinks; of its bytes from the end on, up to 16
// may be written (blanks put down 16 at a time), the rest are left as they
// are: a buffer kept from body to body is filled with zeros only as often
// as it grows.
size_t putFlowedLines(std::string_view body, int32_t width, int32_t tabWidth,
                      std::string& scratch, std::string& room, size_t at,
                      std::string_view lineEnd = "\n", StoredNuls storedNuls = {});

// The same lines made the way every body can take, each line as the
// filler gives it turned into UTF-8 on its own, where putFlowedLines has
// the filler make those of a plain body as it goes: for the tests, which
// compare both. Bytes behind the end may be written.
size_t putFlowedLinesOfAnyBody(std::string_view body, int32_t width, int32_t tabWidth,
                               std::string& scratch, std::string& room, size_t at,
                               std::string_view lineEnd = "\n",
                               StoredNuls storedNuls = {});

// The same again with every line made from the body bytes it used, as
// the lines that hold a stored byte 0 are made: for the tests, which
// compare them with the filler's.
size_t putFlowedLinesFromUsedBytes(std::string_view body, int32_t width, int32_t tabWidth,
                                   std::string& scratch, std::string& room, size_t at,
                                   std::string_view lineEnd = "\n");

// Appends the stored lines of an unfilled body as UTF-8, each ended by
// LF: the body cut at its LFs, the bytes 0 of removed codes left out,
// every other byte (a CR before an LF, a stored byte 0) its character. A
// last line without LF ends as the others.
void appendStoredLines(std::string_view body, std::string& out,
                       StoredNuls storedNuls = {});

}  // namespace kestron

#endif  // KESTRON_TEXT_FLOWED_LINES_H_
