/*
 * Gives the fuzz targets an abort on a broken property, a few text predicates and a reader that
 * hands out the fuzz bytes. CrLfTracker carries its state from one piece to the next, so
 * onlyCrLfLineEnds is the same test run on a single piece.
 */
#include "fuzz_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kestron::fuzzing {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

bool onlyCrLfLineEnds(std::string_view text) {
  CrLfTracker tracker;
  tracker.add(text);
  return tracker.holds();
}

void CrLfTracker::add(std::string_view bytes) {
  for (char c : bytes) {
    // Catches both faults at once, a CR with no LF behind it and an LF with no CR before it:
    // "\r\r\n" fails at the second CR.
    if (pendingCr_ != (c == '\n')) holds_ = false;
    pendingCr_ = c == '\r';
  }
}

size_t appendPoint(std::string_view content) {
  size_t from = content.size() > 128 ? content.size() - 128 : 0;
  size_t lastLineEnd = content.rfind('\n');
  if (lastLineEnd != std::string_view::npos && lastLineEnd + 1 > from) {
    from = lastLineEnd + 1;
  }
  size_t mark = content.find('\x1A', from);
  return mark == std::string_view::npos ? content.size() : mark;
}

uint8_t ByteSource::byte() { return used_ < size_ ? data_[used_++] : 0; }

uint16_t ByteSource::u16() {
  // The low byte needs its own statement, since C++ leaves the order open in which the operands of
  // | are evaluated. Bytes 34 12 (hex) give 0x1234.
  uint16_t low = byte();
  return static_cast<uint16_t>(low | (byte() << 8));
}

uint32_t ByteSource::u32() {
  uint32_t low = u16();
  return low | (static_cast<uint32_t>(u16()) << 16);
}

std::string_view ByteSource::take(size_t count) {
  size_t n = std::min(count, left());
  std::string_view bytes(reinterpret_cast<const char*>(data_) + used_, n);
  used_ += n;
  return bytes;
}

std::string_view ByteSource::rest() { return take(left()); }

}  // namespace kestron::fuzzing
