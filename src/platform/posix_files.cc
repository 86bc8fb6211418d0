#include "platform/posix_files.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace kestron {
namespace {

// The largest transfer asked of one system call.
constexpr int64_t kMaxTransfer = INT_MAX / 2;

// Waits until a non-blocking descriptor is ready for `events`.
void waitUntilReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

class PosixInput : public InputFile {
 public:
  PosixInput(int fd, int64_t size) : fd_(fd), size_(size) {}
  ~PosixInput() override { ::close(fd_); }
  PosixInput(const PosixInput&) = delete;
  PosixInput& operator=(const PosixInput&) = delete;

  int64_t size() const override { return size_; }
  // Reads stop at the size taken at open, even when the file has grown.
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || offset >= size_) return 0;
    return readFullyAt(fd_, offset, buffer, std::min(count, size_ - offset));
  }

 private:
  int fd_;
  int64_t size_;
};

class PosixOutput : public OutputFile {
 public:
  PosixOutput(int fd, bool ownsFd) : fd_(fd), ownsFd_(ownsFd) {}
  ~PosixOutput() override {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
  }
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;

  bool write(std::string_view bytes) override {
    if (fd_ < 0 || !writeAll(fd_, bytes)) {
      failed_ = true;
      return false;
    }
    return true;
  }

  bool close() override {
    if (ownsFd_ && fd_ >= 0) {
      if (::close(fd_) != 0) failed_ = true;  // not retried: fd is gone
      fd_ = -1;
    }
    return !failed_;
  }

 private:
  int fd_;
  bool ownsFd_;
  bool failed_ = false;
};

// Opens for writing without waiting for a FIFO reader, then makes the
// descriptor blocking again so that writes wait instead of failing.
int openForWriting(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                  0666);
  if (fd < 0) return -1;
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int64_t readFullyAt(int fd, int64_t offset, uint8_t* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    size_t chunk = static_cast<size_t>(std::min(count - done, kMaxTransfer));
    ssize_t n = ::pread(fd, buffer + done, chunk, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && done == 0) return InputFile::kReadError;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    size_t chunk = std::min(left, static_cast<size_t>(kMaxTransfer));
    ssize_t n = ::write(fd, data, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && wouldBlock(errno)) {
      waitUntilReady(fd, POLLOUT);
      continue;
    }
    if (n <= 0) return false;
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

int64_t readSome(int fd, char* buffer, size_t count) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (!wouldBlock(errno)) return -1;
    waitUntilReady(fd, POLLIN);
  }
}

std::unique_ptr<InputFile> openRegularInput(const std::string& path) {
  struct stat info;
  // Looked at before opening, so that a device is never even opened.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInput>(fd, static_cast<int64_t>(info.st_size));
}

std::unique_ptr<OutputFile> openReplacedFile(const std::string& path) {
  int fd = openForWriting(path, O_TRUNC);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixOutput>(fd, true);
}

std::unique_ptr<OutputFile> openAppendedFile(const std::string& path,
                                             int64_t keepBytes) {
  int fd = openForWriting(path, O_APPEND);
  if (fd < 0) return nullptr;
  struct stat info;
  bool cut = keepBytes >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
             keepBytes < static_cast<int64_t>(info.st_size);
  if (cut && ::ftruncate(fd, static_cast<off_t>(keepBytes)) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixOutput>(fd, true);
}

std::unique_ptr<OutputFile> standardOutputSink() {
  return std::make_unique<PosixOutput>(STDOUT_FILENO, false);
}

}  // namespace kestron
