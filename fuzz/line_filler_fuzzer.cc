// Drives the line filler alone: the first two bytes give the width (their
// signed 16-bit value, so out-of-range widths come too) and the third the
// tab width (signed, so 0 and negative values come too); the rest is the
// body. Filling must end, use at least one byte per line while bytes
// remain, give lines of at most the width with no TAB, LF or NUL marker and
// no trailing blank, and keep every word byte in order.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/byte_order.h"
#include "text/line_filler.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool isDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\0'; }

// The bytes the filler must pass on: everything but the delimiters.
size_t appendWordBytes(std::string_view text, std::string& out) {
  size_t before = out.size();
  for (char c : text) {
    if (!isDelimiter(c)) out += c;
  }
  return out.size() - before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  int16_t raw = kestron::littleEndian16(data);
  // Mostly the widths a run uses, sometimes anything.
  int32_t width = raw >= 0 ? 1 + raw % 140 : raw;
  auto tabWidth = static_cast<int8_t>(data[2]);
  std::string_view body(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::string expected;
  appendWordBytes(body, expected);
  std::string produced;
  produced.reserve(expected.size());

  const int32_t effectiveWidth = std::clamp(width, 1, 32767);
  auto remaining = static_cast<int32_t>(body.size());
  size_t lines = 0;
  do {
    int32_t before = remaining;
    std::string line = kestron::nextLine(body, width, tabWidth, remaining);
    ++lines;
    check(line.size() <= static_cast<size_t>(effectiveWidth),
          "a line is at most the width");
    check(line.empty() || line.back() != ' ', "no trailing blank");
    check(line.find_first_of(std::string_view("\t\n\0", 3)) == std::string::npos,
          "no TAB, LF or NUL marker in a line");
    if (before > 0) check(remaining < before, "every line uses a byte");
    check(remaining >= -1, "remaining ends at -1 at the lowest");
    check(lines <= body.size() + 1, "filling ends");
    appendWordBytes(line, produced);
  } while (remaining > 0);
  check(produced == expected, "every word byte is kept, in order");
  return 0;
}
