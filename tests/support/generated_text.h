// Deterministic message text for benchmarks and the speed corpus: the same
// seed gives the same bytes on every platform and every run, so figures
// taken at different commits convert the same input.
#ifndef KESTRON_TESTS_SUPPORT_GENERATED_TEXT_H_
#define KESTRON_TESTS_SUPPORT_GENERATED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestron::testing {

// A small linear congruential generator.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  // A value from 0 to bound - 1.
  uint32_t below(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  uint32_t state_;
};

// Words of 1 to 12 random letters separated by blanks, now and then a TAB,
// an LF or an empty line; exactly `bytes` long.
std::string messageBody(Random& random, size_t bytes);

// Text as people type it: paragraphs of words with punctuation, now and then
// a quoted line, an indented table row with TABs, "@@" for an at sign and a
// "@b" closing a line; one body in fifty starts with "@l". About `bytes`
// long (the last word is finished).
std::string letterBody(Random& random, size_t bytes);

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_GENERATED_TEXT_H_
