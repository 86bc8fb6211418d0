// Standard input and output of the test process put on pipes for a while,
// for the tests of the disk host's console and answer lines.
#ifndef KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
#define KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_

#ifdef _WIN32
#include <windows.h>
#ifndef STDIN_FILENO
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#endif
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

namespace kestron::testing {

#ifdef _WIN32
// Windows: the standard handles themselves are put on pipes; the host
// asks for them at each read and write.
class StandardInputFrom {
 public:
  explicit StandardInputFrom(const std::string& input) {
    HANDLE readEnd, writeEnd;
    if (!::CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return;
    DWORD written = 0;
    ok_ = input.empty() ||
          (::WriteFile(writeEnd, input.data(), static_cast<DWORD>(input.size()), &written,
                       nullptr) &&
           written == input.size());
    ::CloseHandle(writeEnd);
    saved_ = ::GetStdHandle(STD_INPUT_HANDLE);
    ::SetStdHandle(STD_INPUT_HANDLE, readEnd);
    readEnd_ = readEnd;
  }
  ~StandardInputFrom() {
    if (readEnd_ == nullptr) return;
    ::SetStdHandle(STD_INPUT_HANDLE, saved_);
    ::CloseHandle(readEnd_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;
  bool ok() const { return ok_ && readEnd_ != nullptr; }

 private:
  HANDLE saved_ = nullptr;
  HANDLE readEnd_ = nullptr;
  bool ok_ = false;
};

// The standard handle a descriptor number stands for.
inline DWORD standardHandleOf(int fd) {
  return fd == STDERR_FILENO  ? STD_ERROR_HANDLE
         : fd == STDIN_FILENO ? STD_INPUT_HANDLE
                              : STD_OUTPUT_HANDLE;
}

class StandardOutputCapture {
 public:
  explicit StandardOutputCapture(int fd = STDOUT_FILENO) : which_(standardHandleOf(fd)) {
    if (!::CreatePipe(&readEnd_, &writeEnd_, nullptr, 1 << 16)) return;
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = ::GetStdHandle(which_);
    ::SetStdHandle(which_, writeEnd_);
  }
  ~StandardOutputCapture() { finish(); }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  std::string finish() {
    if (writeEnd_ == nullptr) return {};
    ::SetStdHandle(which_, saved_);
    ::CloseHandle(writeEnd_);
    writeEnd_ = nullptr;
    std::string bytes;
    char buffer[4096];
    DWORD n;
    while (::ReadFile(readEnd_, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      bytes.append(buffer, n);
    }
    ::CloseHandle(readEnd_);
    return bytes;
  }

 private:
  DWORD which_;
  HANDLE readEnd_ = nullptr;
  HANDLE writeEnd_ = nullptr;
  HANDLE saved_ = nullptr;
};

// Puts the write end of a pipe whose read end is closed on the standard
// handle `fd` stands for, and puts the old one back when it goes out of
// scope.
class ClosedPipeOn {
 public:
  explicit ClosedPipeOn(int fd) : which_(standardHandleOf(fd)) {
    HANDLE readEnd;
    if (!::CreatePipe(&readEnd, &writeEnd_, nullptr, 0)) return;
    ::CloseHandle(readEnd);
    saved_ = ::GetStdHandle(which_);
    ::SetStdHandle(which_, writeEnd_);
  }
  ~ClosedPipeOn() {
    if (writeEnd_ == nullptr) return;
    ::SetStdHandle(which_, saved_);
    ::CloseHandle(writeEnd_);
  }
  ClosedPipeOn(const ClosedPipeOn&) = delete;
  ClosedPipeOn& operator=(const ClosedPipeOn&) = delete;

 private:
  DWORD which_;
  HANDLE writeEnd_ = nullptr;
  HANDLE saved_ = nullptr;
};
#else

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
#endif

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
