// Standard input and output of the test process put on pipes for a while,
// for the tests of the disk host's console and answer lines.
#ifndef KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
#define KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_

#include <unistd.h>

#include <cstdio>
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

// Sends standard output (or standard error) into a pipe until finish()
// puts it back. What is written meanwhile must fit in the pipe (64 KiB on
// Linux).
class StandardOutputCapture {
 public:
  explicit StandardOutputCapture(int fd = STDOUT_FILENO) : fd_(fd) {
    if (::pipe(ends_) != 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = ::dup(fd_);
    ::dup2(ends_[1], fd_);
    ::close(ends_[1]);
  }
  ~StandardOutputCapture() { finish(); }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Puts standard output back; returns the bytes written to it meanwhile.
  std::string finish() {
    if (saved_ < 0) return {};
    ::dup2(saved_, fd_);
    ::close(saved_);
    saved_ = -1;
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(ends_[0], buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(ends_[0]);
    return bytes;
  }

 private:
  int fd_;
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

// Puts the write end of a pipe whose read end is closed on `fd` (a reader
// that has gone), and puts the old one back when it goes out of scope.
class ClosedPipeOn {
 public:
  explicit ClosedPipeOn(int fd) : fd_(fd) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    ::close(ends[0]);
    saved_ = ::dup(fd_);
    ::dup2(ends[1], fd_);
    ::close(ends[1]);
  }
  ~ClosedPipeOn() {
    if (saved_ < 0) return;
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  ClosedPipeOn(const ClosedPipeOn&) = delete;
  ClosedPipeOn& operator=(const ClosedPipeOn&) = delete;

 private:
  int fd_;
  int saved_ = -1;
};

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
