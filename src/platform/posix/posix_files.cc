#include "platform/posix/posix_files.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <thread>
#include <limits>

#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/name_lookup.h"

namespace kestron {
namespace {

// The largest transfer asked of one system call.
constexpr int64_t kMaxTransfer = INT_MAX / 2;
// Symbolic links followed to the file a document replaces, as the system
// itself follows them.
constexpr int kMaximumLinks = 40;
// Temporary names tried before giving up, should others be in the way.
constexpr int kTemporaryAttempts = 100;

// Waits until a non-blocking descriptor is ready for `events`.
void waitUntilReady(int fd, short events) {
  pollfd entry{fd, events, 0};
  while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
}

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Starts writing the file's pages out without waiting for them.
void startWriteOut(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

// The directory part of a path with its "/" ("" for none).
std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
    int64_t n = readFullyAt(fd_, offset, buffer, std::min(count, size_ - offset));
    if (n == kReadError && reason_.empty()) reason_ = systemReason(errno);
    return n;
  }
  int64_t currentSize() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
      if (reason_.empty()) reason_ = systemReason(errno);
      return kReadError;
    }
    return static_cast<int64_t>(info.st_size);
  }
  std::string failureReason() const override { return reason_; }

 private:
  int fd_;
  int64_t size_;
  std::string reason_;
};

// Writes straight into a descriptor: the console, or a device named as
// the output.
class PosixOutput : public OutputFile {
 public:
  PosixOutput(int fd, bool ownsFd) : fd_(fd), ownsFd_(ownsFd) {}
  ~PosixOutput() override { PosixOutput::close(); }
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;

  bool write(std::string_view bytes) override {
    if (fd_ < 0 || !writeAll(fd_, bytes)) {
      fail(fd_ < 0 ? EBADF : errno);
      return false;
    }
    return true;
  }

  bool close() override {
    if (ownsFd_ && fd_ >= 0) {
      if (::close(fd_) != 0) fail(errno);  // not retried: fd is gone
      fd_ = -1;
    }
    return reason_.empty();
  }
  void discard() override { close(); }
  std::string failureReason() const override { return reason_; }

 private:
  void fail(int error) {
    if (reason_.empty()) reason_ = systemReason(error);
  }
  int fd_;
  bool ownsFd_;
  std::string reason_;
};

// A document under a temporary file, put in place when closed complete:
// a named one is renamed over its target; an unnamed one is linked under
// the target's name when nothing stands there, else under a hidden name
// that is then renamed over it (a link cannot replace a name). A hidden
// name exists only while the signal slot names it (interrupt_cleanup.h).
class ReplacingFile : public OutputFile {
 public:
  // `temporary` is the hidden name the file has, or "" for an unnamed one;
  // `slot` the interrupt slot that names it.
  ReplacingFile(int fd, std::string temporary, int slot, std::string target,
                std::string lookupName, NameLookup& names, TemporaryNames& temporaries)
      : fd_(fd),
        slot_(slot),
        unnamed_(temporary.empty()),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        lookupName_(std::move(lookupName)),
        names_(names),
        temporaries_(temporaries) {}
  // The replaced file's blocks are freed when its last reference goes:
  // here, held (replaced) until the document itself goes, and not in the
  // rename, so that a run converting several files at once can leave that
  // work to a worker.
  ~ReplacingFile() override {
    ReplacingFile::discard();
    if (replaced_ >= 0) ::close(replaced_);
  }
  // Holds `fd`, a reference to the file the document replaces (-1 when
  // it could not be taken).
  void holdReplaced(int fd) {
    replaced_ = fd;
    replaces_ = true;
  }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool write(std::string_view bytes) override {
    // Behind a failure nothing is stored any more: the file is given up.
    if (done_ || !reason_.empty()) return false;
    if (!writeAll(fd_, bytes)) {
      fail(errno);
      return false;
    }
    return true;
  }

  // An unnamed file stays open: it is linked through its descriptor.
  bool finish() override {
    if (finished_ || done_) return reason_.empty();
    finished_ = true;
    // A rename over a file makes some file systems start writing the new
    // one out first (ext4 does, lest a crash leave it empty), on the thread
    // that renames; started here, on the thread that wrote the document,
    // the rename finds that under way.
    if (replaces_ && reason_.empty()) startWriteOut(fd_);
    if (!unnamed_) closeDescriptor();
    return reason_.empty();
  }

  bool close() override {
    if (done_) return committed_;
    finish();
    done_ = true;
    if (unnamed_) {
      placeUnnamed();
    } else if (reason_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail(errno);
    }
    committed_ = reason_.empty();
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    // Only now is the temporary name gone; a signal before this finds
    // nothing under it, or our file, never the document.
    forgetTemporary(slot_);
    slot_ = -1;
    // A name that was no link now names the regular file just renamed in.
    if (committed_) {
      names_.remember(lookupName_, target_ == lookupName_ ? DT_REG : DT_UNKNOWN);
    }
    return committed_;
  }

  void discard() override {
    if (done_) return;
    done_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    forgetTemporary(slot_);
    slot_ = -1;
  }

  std::string failureReason() const override { return reason_; }

 private:
  void fail(int error) {
    if (reason_.empty()) reason_ = systemReason(error);
  }
  void closeDescriptor() {
    if (::close(fd_) != 0) fail(errno);  // not retried: fd is gone
    fd_ = -1;
  }

  // Links `name` to the unnamed file; false, with errno, when it cannot.
  bool linkAs(const std::string& name) {
    std::string descriptor = "/proc/self/fd/" + std::to_string(fd_);
    return ::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
  }

  // A target not there yet is made by the link itself, which either
  // creates it complete or fails; one that is there is replaced through a
  // hidden name.
  void placeUnnamed() {
    if (!reason_.empty()) return closeDescriptor();
    // A target that stood there when the document was created needs no
    // link to tell that it still does: the rename replaces it, or makes it.
    if (!replaces_ && linkAs(target_)) {
      closeDescriptor();
      if (!reason_.empty()) ::unlink(target_.c_str());
      return;
    }
    if (!replaces_ && errno != EEXIST) {
      fail(errno);
      return closeDescriptor();
    }
    giveHiddenName();
    closeDescriptor();
    if (reason_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail(errno);
    }
  }

  // Links the unnamed file under a hidden name beside its target, named
  // for the signal handler first.
  void giveHiddenName() {
    std::string prefix = directoryOf(target_) + temporaries_.processTag;
    for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
      std::string name = prefix + std::to_string(temporaries_.serial++);
      slot_ = rememberTemporary(name);
      if (slot_ < 0) return fail(name.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE);
      if (linkAs(name)) {
        temporary_ = std::move(name);
        return;
      }
      int error = errno;
      forgetTemporary(slot_);
      slot_ = -1;
      if (error != EEXIST) return fail(error);
    }
    fail(EEXIST);
  }

  int fd_;
  int slot_;
  int replaced_ = -1;
  // The document replaces a file that stood there when it was created.
  bool replaces_ = false;
  bool unnamed_;
  std::string temporary_;
  std::string target_;
  std::string lookupName_;
  NameLookup& names_;
  TemporaryNames& temporaries_;
  bool finished_ = false;
  bool done_ = false;
  bool committed_ = false;
  std::string reason_;
};

// Opens for writing without waiting for a FIFO reader, then makes the
// descriptor blocking again so that writes wait instead of failing.
int openForWriting(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// A reference to the file `path` names that opens it for neither reading
// nor writing; -1 when there is none.
int openReference(const std::string& path) {
  return ::open(path.c_str(), O_PATH | O_CLOEXEC);
}

}  // namespace

std::string followLinks(std::string path) {
  for (int hop = 0; hop < kMaximumLinks; ++hop) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || n >= PATH_MAX) break;
    target.resize(static_cast<size_t>(n));
    path = target[0] == '/' ? target : directoryOf(path) + target;
  }
  return path;
}

int usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return CPU_COUNT(&set);
  }
  // More processors than the set holds, or no such call: all of them.
  unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? static_cast<int>(count) : 1;
}

namespace {

// The owner and permission bits of the replaced file `old`, given to the
// new one where they differ (a file created in the run's own name and mode
// usually has them already). Taking the owner back is allowed only to the
// owner or root; the bits follow either way (after fchown, which may clear
// set-user-ID bits).
void takeOwnerAndMode(int fd, const struct stat& old) {
  struct stat made;
  bool known = ::fstat(fd, &made) == 0;
  bool chowned = false;
  if (!known || made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
    chowned = true;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // kept by the one who replaced it
    }
  }
  if (!known || chowned || (made.st_mode & 07777) != (old.st_mode & 07777)) {
    ::fchmod(fd, old.st_mode & 07777);
  }
}

// An unnamed file in `directory` ("" is the current one) for writing, of
// permission bits `mode`, or -1 where the file system cannot make one or
// it could not be named later.
int openUnnamed(const std::string& directory, const TemporaryNames& temporaries,
                mode_t mode) {
#ifdef O_TMPFILE
  if (!temporaries.unnamedFiles) return -1;
  return ::open(directory.empty() ? "." : directory.c_str(),
                O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  (void)directory;
  (void)temporaries;
  (void)mode;
  return -1;
#endif
}

// The host's name as it goes into a file name.
std::string hostPart() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  return temporaryHostPart(name);
}

}  // namespace

TemporaryNames temporaryNamesOfThisProcess() {
  TemporaryNames names;
  names.host = hostPart();
  names.process = static_cast<int64_t>(::getpid());
  names.processTag = std::string(kTemporaryPrefix) + names.host + "-" +
                     std::to_string(names.process) + "-";
  // An unnamed file is named through its descriptor's entry in /proc.
  names.unnamedFiles = ::access("/proc/self/fd", X_OK) == 0;
  return names;
}

int removeStaleTemporaries(const std::string& directory,
                           const TemporaryNames& temporaries) {
  std::optional<std::vector<std::string>> entries = listDirectory(directory);
  if (!entries) return 0;
  int removed = 0;
  for (const std::string& entry : *entries) {
    std::optional<TemporaryMaker> maker = temporaryMaker(entry);
    // Only a process of this host can be asked whether it still runs.
    if (!maker || maker->host != temporaries.host ||
        maker->process == temporaries.process || maker->process <= 0 ||
        maker->process > std::numeric_limits<pid_t>::max()) {
      continue;
    }
    if (::kill(static_cast<pid_t>(maker->process), 0) == 0 || errno != ESRCH) {
      continue;
    }
    std::string path = directory + entry;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || info.st_nlink != 1) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

std::string systemReason(int error) { return std::strerror(error); }

bool statResolved(const std::string& path, const NameLookup::Entry& entry,
                  struct stat& info) {
  if (entry.state == NameLookup::Entry::State::Missing) {
    errno = ENOENT;
    return false;
  }
  if (entry.state == NameLookup::Entry::State::Present && !S_ISLNK(entry.info.st_mode)) {
    info = entry.info;
    return true;
  }
  return ::stat(path.c_str(), &info) == 0;
}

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
    if (n == 0) errno = ENOSPC;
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

namespace {

// Opens `path` for reading when it is a regular file, as far as `entry`
// and a look where it tells nothing can say: looked at before opening, so
// that a device is never even opened; a name a listing gave as a regular
// file is opened at once. -1 otherwise, with `failure` set as
// openRegularInput sets it.
int openIfRegular(const std::string& path, const NameLookup::Entry& entry, int& failure) {
  struct stat info;
  if (entry.state != NameLookup::Entry::State::Listed) {
    if (!statResolved(path, entry, info)) {
      failure = errno == ENOENT ? 0 : errno;
      return -1;
    }
    if (!S_ISREG(info.st_mode)) {
      failure = S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
      return -1;
    }
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) failure = errno == ENOENT ? 0 : errno;
  return fd;
}

}  // namespace

int64_t readFileStart(const std::string& path, const NameLookup::Entry& entry,
                      uint8_t* buffer, int64_t count) {
  int failure = 0;
  int fd = openIfRegular(path, entry, failure);
  if (fd < 0) return 0;
  // What stands there now is not looked at again: a FIFO swapped in
  // meanwhile gives nothing to a read that does not wait.
  int64_t n = readFullyAt(fd, 0, buffer, count);
  ::close(fd);
  return std::max<int64_t>(n, 0);
}

std::unique_ptr<InputFile> openRegularInput(const std::string& path,
                                            const NameLookup::Entry& entry,
                                            struct stat* opened, int* failure) {
  int refusal = 0;
  int fd = openIfRegular(path, entry, refusal);
  if (fd < 0) {
    if (failure != nullptr) *failure = refusal;
    return nullptr;
  }
  struct stat info;
  bool known = ::fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    refusal = known ? kNotRegularFile : errno;
    ::close(fd);
    if (failure != nullptr) *failure = refusal;
    return nullptr;
  }
  if (opened != nullptr) *opened = info;
  return std::make_unique<PosixInput>(fd, static_cast<int64_t>(info.st_size));
}

std::string documentDirectory(const std::string& path) { return directoryOf(path); }

Opened<OutputFile> openDocument(const std::string& path, const NameLookup::Entry& entry,
                                NameLookup& names, TemporaryNames& temporaries,
                                bool onWorker) {
  // A name the lookup saw missing, or saw as no link, is its own target.
  bool direct =
      entry.state == NameLookup::Entry::State::Missing ||
      (entry.state == NameLookup::Entry::State::Present && !S_ISLNK(entry.info.st_mode));
  std::string target = direct ? path : followLinks(path);
  struct stat old;
  errno = 0;
  bool replaces = statResolved(target, direct ? entry : NameLookup::Entry(), old);
  // A name that leads nowhere the system can reach (a link loop, a name
  // too long, a part that is no directory) is refused as the index is,
  // instead of having whatever stands there replaced by a new file.
  if (!replaces && errno != ENOENT) return {nullptr, systemReason(errno)};
  if (replaces && !S_ISREG(old.st_mode)) {
    int fd = openForWriting(target, O_WRONLY | O_TRUNC);
    if (fd < 0) return {nullptr, systemReason(errno)};
    return {std::make_unique<PosixOutput>(fd, true), {}};
  }
  // Renaming over a file needs no right to write it, only to write its
  // directory: a read-only file is refused as writing into it would be.
  if (replaces && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return {nullptr, systemReason(errno)};
  }
  std::string directory = directoryOf(target);
  if (!onWorker && temporaries.swept.insert(directory).second) {
    removeStaleTemporaries(directory, temporaries);
  }
  // The new file has no wider permissions than the one it replaces from
  // its first moment, also should setting its bits fail.
  const mode_t mode = replaces ? (old.st_mode & 0777) : 0666;
  int unnamed = openUnnamed(directory, temporaries, mode);
  // A worker names no temporary file: only the run's thread, which the
  // interrupts reach, changes the slots.
  if (unnamed < 0 && onWorker) return {nullptr, systemReason(errno)};
  if (unnamed >= 0) {
    if (!onWorker) temporaries.unnamedDirectories.insert(directory);
    if (replaces) takeOwnerAndMode(unnamed, old);
    auto document = std::make_unique<ReplacingFile>(unnamed, std::string(), -1, target,
                                                    path, names, temporaries);
    if (replaces) document->holdReplaced(openReference(target));
    return {std::move(document), {}};
  }
  // Hidden, so that no wildcard search of a later file picks it up.
  std::string prefix = directory + temporaries.processTag;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::string temporary = prefix + std::to_string(temporaries.serial++);
    // Named for the interrupt handler before it exists, so that no moment
    // passes with a file on disk the handler does not know of.
    int slot = rememberTemporary(temporary);
    if (slot < 0) {
      return {nullptr,
              systemReason(temporary.size() >= PATH_MAX ? ENAMETOOLONG : EMFILE)};
    }
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      int error = errno;
      forgetTemporary(slot);
      if (error == EEXIST) continue;
      return {nullptr, systemReason(error)};
    }
    if (replaces) takeOwnerAndMode(fd, old);
    auto document = std::make_unique<ReplacingFile>(fd, temporary, slot, target, path,
                                                    names, temporaries);
    if (replaces) document->holdReplaced(openReference(target));
    return {std::move(document), {}};
  }
  return {nullptr, systemReason(EEXIST)};
}

std::unique_ptr<OutputFile> standardOutputSink() {
  return std::make_unique<PosixOutput>(STDOUT_FILENO, false);
}

std::unique_ptr<OutputFile> standardErrorSink() {
  return std::make_unique<PosixOutput>(STDERR_FILENO, false);
}

}  // namespace kestron
