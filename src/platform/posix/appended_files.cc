#include "platform/posix/appended_files.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "platform/posix/interrupt_cleanup.h"

namespace kestron {
namespace {

using Clock = std::chrono::steady_clock;

// How long the waits between two tries for a mailbox's locks grow to.
constexpr auto kFirstPause = std::chrono::milliseconds(5);
constexpr auto kLongestPause = std::chrono::milliseconds(250);
// A lock file that names no process is left from a program that ended
// without removing it once it is this old (liblockfile's rule).
constexpr time_t kStaleLockSeconds = 5 * 60;
// Names tried for the file a lock file is made under.
constexpr int kTemporaryAttempts = 100;

// Errors of a file system that has no locks of a kind (nobody else can
// take them there either), or cannot sync a file.
bool unsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// Errors of a directory where no file may be made: no lock file, no note.
bool mayNotWrite(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG;
}

// Opens for writing without waiting for a FIFO reader, then makes the
// descriptor blocking again, so that writes wait instead of failing.
int openForAppending(const std::string& path, int extraFlags) {
  int fd =
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NONBLOCK | extraFlags, 0666);
  if (fd < 0) return -1;
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// Whether a file could be created at `path` now: its directory exists and
// may be written; 0, or the errno value that says why not.
int creatable(const std::string& path) {
  std::string directory = documentDirectory(followLinks(path));
  const char* name = directory.empty() ? "." : directory.c_str();
  struct stat info;
  if (::stat(name, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (::faccessat(AT_FDCWD, name, W_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

// The file's descriptor, or the path under which the first lock creates
// it; the reads, cuts and appends every appended file shares.
class PosixAppended : public AppendedFile {
 public:
  PosixAppended(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixAppended() override { PosixAppended::close(); }
  PosixAppended(const PosixAppended&) = delete;
  PosixAppended& operator=(const PosixAppended&) = delete;

  bool lock() override {
    if (!created()) return false;
    int result;
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    // A file system without locks has nobody to keep out.
    if (result != 0 && !unsupported(errno)) return fail(errno);
    return true;
  }
  void unlock() override {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  }

  int64_t size() override {
    if (fd_ < 0) return 0;
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
      fail(errno);
      return InputFile::kReadError;
    }
    return static_cast<int64_t>(info.st_size);
  }

  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || fd_ < 0) return 0;
    int64_t n = readFullyAt(fd_, offset, buffer, count);
    if (n == InputFile::kReadError) fail(errno);
    return n;
  }

  bool truncate(int64_t length) override {
    int64_t now = size();
    if (now < 0) return false;
    if (length < 0 || length >= now) return true;  // cuts, never extends
    int result;
    while ((result = ::ftruncate(fd_, static_cast<off_t>(length))) != 0 &&
           errno == EINTR) {
    }
    return result == 0 || fail(errno);
  }

  // One write(2). A full disk may take part of it and refuse the rest;
  // a second write of the rest then either completes it (the lock keeps
  // others out meanwhile) or says why not.
  bool append(std::string_view bytes) override {
    if (!created()) return false;
    size_t done = 0;
    for (int attempt = 0; attempt < 2 && done < bytes.size(); ++attempt) {
      ssize_t n;
      while ((n = ::write(fd_, bytes.data() + done, bytes.size() - done)) < 0 &&
             errno == EINTR) {
      }
      if (n < 0) return fail(errno);
      if (n == 0) return fail(ENOSPC);
      done += static_cast<size_t>(n);
    }
    return done == bytes.size() || fail(ENOSPC);
  }

  bool close() override {
    if (fd_ < 0) return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0 || fail(errno);
  }

  std::string failureReason() const override { return reason_; }

 protected:
  bool fail(int error) {
    reason_ = systemReason(error);
    return false;
  }
  // Creates the file where it is still missing; false, with the reason,
  // when it cannot be.
  bool created() {
    if (fd_ >= 0) return true;
    fd_ = openForAppending(path_, O_CREAT);
    return fd_ >= 0 || fail(errno);
  }

  int fd_;
  std::string path_;
  std::string reason_;
};

// Keeps a lock file's name in an interrupt slot while it lives.
struct LockFileSlot {
  int slot = -1;
  ~LockFileSlot() { forgetTemporary(slot); }
};

class PosixMailbox : public PosixAppended {
 public:
  PosixMailbox(int fd, std::string path, TemporaryNames& temporaries,
               std::chrono::milliseconds patience)
      : PosixAppended(fd, std::move(path)),
        lockPath_(path_ + ".lock"),
        notePath_(mailboxNotePath(path_)),
        temporaries_(temporaries),
        patience_(patience) {}
  ~PosixMailbox() override {
    PosixMailbox::unlock();
    PosixAppended::close();
  }
  PosixMailbox(const PosixMailbox&) = delete;
  PosixMailbox& operator=(const PosixMailbox&) = delete;

  bool lock() override {
    busy_ = false;
    auto deadline = Clock::now() + patience_;
    Clock::duration pause = kFirstPause;
    for (;;) {
      switch (tryLocks()) {
        case Outcome::Locked:
          sweepOnce();
          return true;
        case Outcome::Failed:
          return false;
        case Outcome::Replaced:
          continue;
        case Outcome::Busy:
          break;
      }
      auto now = Clock::now();
      if (now >= deadline) {
        busy_ = true;
        reason_.clear();
        return false;
      }
      std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
      pause = std::min<Clock::duration>(pause * 2, kLongestPause);
    }
  }

  void unlock() override {
    if (flocked_) ::flock(fd_, LOCK_UN);
    flocked_ = false;
    if (recordLocked_) unlockRecords();
    releaseLockFile();
  }

  bool lockBusy() const override { return busy_; }

  bool readNote(std::string& text) override {
    text.clear();
    int fd = ::open(notePath_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || mayNotWrite(errno) || fail(errno);
    char buffer[4096];
    int64_t n = readFullyAt(fd, 0, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    int error = errno;
    ::close(fd);
    if (n < 0) return fail(error);
    text.assign(buffer, static_cast<size_t>(n));
    return true;
  }

  bool writeNote(std::string_view text) override {
    int fd = ::open(notePath_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return mayNotWrite(errno) || fail(errno);
    // The major Linux file systems keep a new file's name with its data
    // when the data is synced.
    bool written = writeAll(fd, text) &&
                   ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                   (::fdatasync(fd) == 0 || unsupported(errno));
    int error = errno;
    if (::close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    if (written) return true;
    // No record follows a note that was not written: none is left.
    ::unlink(notePath_.c_str());
    return fail(error);
  }

  bool removeNote() override {
    return ::unlink(notePath_.c_str()) == 0 || errno == ENOENT || fail(errno);
  }

 private:
  enum class Outcome { Locked, Busy, Failed, Replaced };

  // One try at all three locks, none waited for.
  Outcome tryLocks() {
    Outcome dotted = takeLockFile();
    if (dotted != Outcome::Locked) return dotted;
    if (!created()) {
      releaseLockFile();
      return Outcome::Failed;
    }
    struct flock whole;
    std::memset(&whole, 0, sizeof whole);
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
    int command = F_OFD_SETLK;
#else
    int command = F_SETLK;
#endif
    int result = ::fcntl(fd_, command, &whole);
#ifdef F_OFD_SETLK
    // A system without locks of open file descriptions takes the
    // process's own.
    if (result != 0 && errno == EINVAL) {
      command = F_SETLK;
      result = ::fcntl(fd_, command, &whole);
    }
#endif
    if (result == 0) {
      recordLocked_ = true;
      recordCommand_ = command;
    } else if (errno == EAGAIN || errno == EACCES || errno == EINTR) {
      releaseLockFile();
      return Outcome::Busy;
    } else if (!unsupported(errno)) {
      return failAndUnlock(errno);
    }
    while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
      flocked_ = true;
    } else if (errno == EWOULDBLOCK) {
      unlock();
      return Outcome::Busy;
    } else if (!unsupported(errno)) {
      return failAndUnlock(errno);
    }
    // Locked: the name must still lead to this file.
    struct stat named, opened;
    bool same = ::stat(path_.c_str(), &named) == 0 && ::fstat(fd_, &opened) == 0 &&
                named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    if (same) return Outcome::Locked;
    unlock();
    if (++replacements_ > kTemporaryAttempts) return failAndUnlock(EAGAIN);
    ::close(fd_);
    fd_ = openForAppending(path_, 0);
    if (fd_ < 0 && errno != ENOENT) return failAndUnlock(errno);
    return Outcome::Replaced;
  }

  Outcome failAndUnlock(int error) {
    unlock();
    fail(error);
    return Outcome::Failed;
  }

  // The first lock removes what processes of this host that no longer run
  // left in the mailbox's directory: the files their lock files were made
  // under (once a stale lock file linked to one is gone, as it is now).
  void sweepOnce() {
    std::string directory = documentDirectory(path_);
    if (temporaries_.swept.insert(directory).second) {
      removeStaleTemporaries(directory, temporaries_);
    }
  }

  void unlockRecords() {
    struct flock whole;
    std::memset(&whole, 0, sizeof whole);
    whole.l_type = F_UNLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd_, recordCommand_, &whole);
    recordLocked_ = false;
  }

  // The lock file: made whole under a name of this process's own, then
  // linked to NAME.lock. Interrupts wait meanwhile, so that the lock file
  // is in its slot from the moment it exists.
  Outcome takeLockFile() {
    if (lockSlot_.slot >= 0 || noLockFile_) return Outcome::Locked;
    for (int stale = 0; stale < 2; ++stale) {
      int error = 0;
      {
        InterruptHold held;
        error = linkLockFile();
      }
      if (error == 0) return Outcome::Locked;
      if (mayNotWrite(error)) {
        noLockFile_ = true;
        return Outcome::Locked;
      }
      if (error != EEXIST) return failAndUnlock(error);
      if (!removeStaleLockFile()) return Outcome::Busy;
    }
    return Outcome::Busy;
  }

  // 0 when NAME.lock is this process's now, else the errno value.
  int linkLockFile() {
    std::string prefix = documentDirectory(path_) + temporaries_.processTag;
    std::string made;
    int slot = -1;
    int fd = -1;
    for (int attempt = 0; attempt < kTemporaryAttempts && fd < 0; ++attempt) {
      made = prefix + std::to_string(temporaries_.serial++);
      slot = rememberTemporary(made);
      if (slot < 0) return made.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE;
      fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) break;
      int error = errno;
      forgetTemporary(slot);
      if (error != EEXIST) return error;
    }
    if (fd < 0) return EEXIST;
    std::string process = std::to_string(::getpid()) + "\n";
    bool written = writeAll(fd, process);
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::link(made.c_str(), lockPath_.c_str()) != 0) {
      error = errno;
      // Over NFS a link that was made may be reported as failed: the count
      // of links tells.
      struct stat info;
      if (::stat(made.c_str(), &info) == 0 && info.st_nlink == 2) error = 0;
    }
    if (error == 0) {
      struct stat info;
      if (::lstat(lockPath_.c_str(), &info) == 0) lockFile_ = info.st_ino;
      lockSlot_.slot = rememberTemporary(lockPath_);
    }
    ::unlink(made.c_str());
    forgetTemporary(slot);
    return error;
  }

  // Removes NAME.lock when the program that made it has ended; false when
  // it is someone's who may still hold it (or it cannot be told).
  bool removeStaleLockFile() {
    struct stat info;
    if (::lstat(lockPath_.c_str(), &info) != 0) return errno == ENOENT;
    char text[32] = {};
    int fd = ::open(lockPath_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int64_t n =
        fd >= 0 ? readFullyAt(fd, 0, reinterpret_cast<uint8_t*>(text), sizeof text - 1)
                : 0;
    if (fd >= 0) ::close(fd);
    long process = 0;
    bool numbered = n > 0 && text[0] >= '0' && text[0] <= '9';
    for (int64_t i = 0; numbered && i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      process = process * 10 + (text[i] - '0');
      if (process > INT_MAX) numbered = false;
    }
    bool stale;
    if (numbered && process > 0) {
      // This process holds no lock it does not know of: its number in a
      // lock file is an earlier process's that had it too.
      stale = process == ::getpid() ||
              (::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH);
    } else {
      stale = ::time(nullptr) - info.st_mtime > kStaleLockSeconds;
    }
    if (!stale) return false;
    // Only the file judged, not one another program made since.
    struct stat again;
    if (::lstat(lockPath_.c_str(), &again) != 0) return errno == ENOENT;
    if (again.st_ino != info.st_ino || again.st_mtime != info.st_mtime) return false;
    return ::unlink(lockPath_.c_str()) == 0 || errno == ENOENT;
  }

  void releaseLockFile() {
    if (lockSlot_.slot < 0) return;
    struct stat info;
    // Only our own: a lock file another program broke and made anew stays.
    if (::lstat(lockPath_.c_str(), &info) == 0 && info.st_ino == lockFile_) {
      ::unlink(lockPath_.c_str());
    }
    forgetTemporary(lockSlot_.slot);
    lockSlot_.slot = -1;
  }

  std::string lockPath_;
  std::string notePath_;
  TemporaryNames& temporaries_;
  std::chrono::milliseconds patience_;
  LockFileSlot lockSlot_;
  ino_t lockFile_ = 0;
  bool noLockFile_ = false;
  bool recordLocked_ = false;
  int recordCommand_ = F_SETLK;
  bool flocked_ = false;
  bool busy_ = false;
  int replacements_ = 0;
};

class PosixScratch : public ScratchFile {
 public:
  explicit PosixScratch(int fd) : fd_(fd) {}
  ~PosixScratch() override { ::close(fd_); }
  PosixScratch(const PosixScratch&) = delete;
  PosixScratch& operator=(const PosixScratch&) = delete;

  bool write(std::string_view bytes) override {
    if (!reason_.empty()) return false;
    if (writeAll(fd_, bytes)) return true;
    reason_ = systemReason(errno);
    return false;
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0) return 0;
    int64_t n = readFullyAt(fd_, offset, buffer, count);
    if (n == InputFile::kReadError && reason_.empty()) reason_ = systemReason(errno);
    return n;
  }
  std::string failureReason() const override { return reason_; }

 private:
  int fd_;
  std::string reason_;
};

}  // namespace

std::string mailboxNotePath(const std::string& path) {
  std::string directory = documentDirectory(path);
  return directory + "." + path.substr(directory.size()) + ".kestron-append";
}

Opened<AppendedFile> openAppended(const std::string& path) {
  int fd = openForAppending(path, 0);
  if (fd < 0 && errno == ENOENT) {
    if (int why = creatable(path)) return {nullptr, systemReason(why)};
  } else if (fd < 0) {
    return {nullptr, systemReason(errno)};
  }
  return {std::make_unique<PosixAppended>(fd, path), {}};
}

Opened<AppendedFile> openMailboxFile(const std::string& path, TemporaryNames& temporaries,
                                     std::chrono::milliseconds patience) {
  // Looked at first, so that a FIFO or a device is never opened.
  std::string target = followLinks(path);
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {nullptr, systemReason(EISDIR)};
    if (!S_ISREG(info.st_mode)) return {nullptr, {}, true};
  } else if (errno != ENOENT) {
    return {nullptr, systemReason(errno)};
  }
  int fd = openForAppending(target, 0);
  if (fd < 0 && errno == ENOENT) {
    if (int why = creatable(target)) return {nullptr, systemReason(why)};
  } else if (fd < 0) {
    return {nullptr, systemReason(errno)};
  } else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // Something else was put there meanwhile.
    int error = errno;
    bool regularUnknown = ::fstat(fd, &info) != 0;
    ::close(fd);
    if (regularUnknown) return {nullptr, systemReason(error)};
    return {nullptr, {}, true};
  }
  return {std::make_unique<PosixMailbox>(fd, target, temporaries, patience), {}};
}

Opened<ScratchFile> openScratchFile(const std::string& neighbour,
                                    TemporaryNames& temporaries) {
  std::string directory = documentDirectory(followLinks(neighbour));
#ifdef O_TMPFILE
  if (temporaries.unnamedFiles) {
    int fd = ::open(directory.empty() ? "." : directory.c_str(),
                    O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return {std::make_unique<PosixScratch>(fd), {}};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return {nullptr, systemReason(errno)};
    }
  }
#endif
  std::string prefix = directory + temporaries.processTag;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string name = prefix + std::to_string(temporaries.serial++);
    int slot = rememberTemporary(name);
    if (slot < 0) {
      return {nullptr, systemReason(name.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE)};
    }
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = errno;
    if (fd >= 0) ::unlink(name.c_str());
    forgetTemporary(slot);
    if (fd >= 0) return {std::make_unique<PosixScratch>(fd), {}};
    if (error != EEXIST) return {nullptr, systemReason(error)};
  }
  return {nullptr, systemReason(EEXIST)};
}

}  // namespace kestron
