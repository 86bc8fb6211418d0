// Standard input and output of the test process put on pipes for a while,
// for the tests of the disk host's console and answer lines.
#ifndef KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
#define KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_

#include <unistd.h>

#include <string>

namespace kestron::testing {

// Puts the read end of a pipe holding `input` on standard input, and puts
// the old standard input back when it goes out of scope.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const std::string& input) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    // The input is small enough to fit in the pipe before anyone reads.
    ssize_t written = ::write(ends[1], input.data(), input.size());
    ok_ = written == static_cast<ssize_t>(input.size());
    ::close(ends[1]);
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
  }
  ~StandardInputFrom() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;
  bool ok() const { return ok_ && saved_ >= 0; }

 private:
  int saved_ = -1;
  bool ok_ = false;
};

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
