// Standard input and output of the test process put on pipes for a while,
// for the tests of the disk host's console and answer lines.
#ifndef KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
#define KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_

#ifdef _WIN32
#include <windows.h>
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

class StandardOutputCapture {
 public:
  StandardOutputCapture() {
    if (!::CreatePipe(&readEnd_, &writeEnd_, nullptr, 1 << 16)) return;
    std::fflush(stdout);
    saved_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetStdHandle(STD_OUTPUT_HANDLE, writeEnd_);
  }
  ~StandardOutputCapture() { finish(); }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  std::string finish() {
    if (writeEnd_ == nullptr) return {};
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_);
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
  HANDLE readEnd_ = nullptr;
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

// Sends standard output into a pipe until finish() puts it back. What is
// written meanwhile must fit in the pipe (64 KiB on Linux).
class StandardOutputCapture {
 public:
  StandardOutputCapture() {
    if (::pipe(ends_) != 0) return;
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(ends_[1], STDOUT_FILENO);
    ::close(ends_[1]);
  }
  ~StandardOutputCapture() { finish(); }
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Puts standard output back; returns the bytes written to it meanwhile.
  std::string finish() {
    if (saved_ < 0) return {};
    ::dup2(saved_, STDOUT_FILENO);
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
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};
#endif

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_STANDARD_STREAMS_H_
