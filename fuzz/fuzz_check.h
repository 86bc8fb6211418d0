// Checks shared by the fuzz targets: a broken property ends the run with
// its description (libFuzzer then keeps the input as a crash), and the
// small text predicates the targets ask about their outputs.
#ifndef KESTRON_FUZZ_FUZZ_CHECK_H_
#define KESTRON_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestron::fuzzing {

// Aborts with "property broken: <what>" unless `holds`.
void check(bool holds, const char* what);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// Every CR is followed by LF and every LF follows a CR.
bool onlyCrLfLineEnds(std::string_view text);

// The same property checked piece by piece as the bytes go by.
class CrLfTracker {
 public:
  void add(std::string_view bytes);
  // True when no piece broke a pair and the bytes do not end inside one.
  bool holds() const { return holds_ && !pendingCr_; }

 private:
  bool holds_ = true;
  bool pendingCr_ = false;
};

// Where appending to an existing index starts, worked out independently of
// the index code: at the first end-of-file mark (byte 26) among the last
// 128 bytes that has no line end behind it, else behind the whole content.
// Complete lines are always kept.
size_t appendPoint(std::string_view content);

// A view of fuzz bytes that hands out values and leaves zeros once it is
// used up, so that every input decodes to something.
class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte();
  uint16_t u16();
  uint32_t u32();
  // `count` bytes (fewer at the end) as text.
  std::string_view take(size_t count);
  std::string_view rest();
  size_t left() const { return size_ - used_; }
  bool empty() const { return used_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

}  // namespace kestron::fuzzing

#endif  // KESTRON_FUZZ_FUZZ_CHECK_H_
