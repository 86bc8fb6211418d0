/* A library preloaded into a kestron process (LD_PRELOAD) that makes one
 * chosen system call fail, or raises a signal right after it, so that a
 * test can try the program against a fault at every call a real run
 * makes. It wraps the calls the program makes on files; each is counted
 * by its name, and the Nth call of the one named is the one that fails:
 *
 *   KESTRON_FAULT_CALL=write KESTRON_FAULT_AT=7 KESTRON_FAULT=ENOSPC
 *
 * KESTRON_FAULT is EIO or ENOSPC (the call does nothing and fails with
 * that errno) or SIGINT, SIGTERM, SIGHUP or SIGKILL (the call is made,
 * then the signal sent to the process). Calls are counted over all the
 * threads of the process. With KESTRON_FAULT_COUNTS=path the counts of
 * every call are written to that file when the process ends, one
 * "name count" line each, so a sweep learns how many calls there are to
 * try. With KESTRON_FAULT_NO_TMPFILE=1 every open of an unnamed file
 * (O_TMPFILE) fails as on a file system without them, so that the named
 * temporary files are swept too. Written in C: the wrappers must match the C library's
 * own declarations exactly. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

enum Call {
  kOpen,
  kOpenat,
  kPread,
  kWrite,
  kFstat,
  kClose,
  kRename,
  kRenameat,
  kFtruncate,
  kLinkat,
  kFlock,
  kFcntl,
  kStat,
  kFchmod,
  kUnlink,
  kSyncFileRange,
  kFdatasync,
  kLink,
  kCallCount
};
static const char* const kCallNames[kCallCount] = {
    "open",   "openat",   "pread",     "write",           "fstat",     "close",
    "rename", "renameat", "ftruncate", "linkat",          "flock",     "fcntl",
    "stat",   "fchmod",   "unlink",    "sync_file_range", "fdatasync", "link"};

static struct {
  int read;
  int call;
  long at;
  int error;  /* the errno to fail with, or 0 */
  int signal; /* the signal to raise after the call, or 0 */
} plan = {0, -1, 0, 0, 0};
static long counts[kCallCount];
/* The number each call had, for the thread that made it: calls of a run
 * converting several files at once come from several threads. */
static __thread long numbers[kCallCount];

static void readPlan(void) {
  if (plan.read) return;
  plan.read = 1;
  const char* call = getenv("KESTRON_FAULT_CALL");
  const char* at = getenv("KESTRON_FAULT_AT");
  const char* fault = getenv("KESTRON_FAULT");
  if (call == NULL || at == NULL || fault == NULL) return;
  for (int i = 0; i < kCallCount; ++i) {
    if (strcmp(call, kCallNames[i]) == 0) plan.call = i;
  }
  plan.at = atol(at);
  static const struct {
    const char* name;
    int error;
    int signal;
  } faults[] = {{"EIO", EIO, 0},         {"ENOSPC", ENOSPC, 0}, {"SIGINT", 0, SIGINT},
                {"SIGTERM", 0, SIGTERM}, {"SIGHUP", 0, SIGHUP}, {"SIGKILL", 0, SIGKILL}};
  for (size_t i = 0; i < sizeof faults / sizeof faults[0]; ++i) {
    if (strcmp(fault, faults[i].name) == 0) {
      plan.error = faults[i].error;
      plan.signal = faults[i].signal;
    }
  }
}

/* Counts the call; the errno it is to fail with, or 0 to make it. */
static int before(enum Call call) {
  readPlan();
  long number = __atomic_add_fetch(&counts[call], 1, __ATOMIC_SEQ_CST);
  numbers[call] = number;
  if (plan.call != (int)call || number != plan.at) return 0;
  return plan.error;
}

/* After a call that was made: the signal, when this was the chosen one.
 * It is sent to the process, as a Ctrl-C, a kill or a hang-up is, not to
 * the calling thread alone: a worker thread keeps these signals blocked
 * for the thread that handles them. */
static void after(enum Call call) {
  if (plan.call == (int)call && numbers[call] == plan.at && plan.signal != 0) {
    int saved = errno;
    kill(getpid(), plan.signal);
    /* A worker goes no further for a while, as if the signal had come at
     * once: the thread that handles it ends the process as soon as it
     * may. */
    if (gettid() != getpid()) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      for (int i = 0; i < 200; ++i) nanosleep(&pause, NULL);
    }
    errno = saved;
  }
}

static void* real(const char* name) { return dlsym(RTLD_NEXT, name); }

/* Mode bits are passed only where a file may be created. */
static int takesMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

/* The plan is read before the program starts any thread. */
__attribute__((constructor)) static void readPlanFirst(void) { readPlan(); }

__attribute__((destructor)) static void writeCounts(void) {
  const char* path = getenv("KESTRON_FAULT_COUNTS");
  if (path == NULL) return;
  int (*openFile)(const char*, int, ...) = real("open");
  ssize_t (*writeFile)(int, const void*, size_t) = real("write");
  int (*closeFile)(int) = real("close");
  int fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  for (int i = 0; i < kCallCount; ++i) {
    char line[64];
    int n = snprintf(line, sizeof line, "%s %ld\n", kCallNames[i], counts[i]);
    if (n > 0) writeFile(fd, line, (size_t)n);
  }
  closeFile(fd);
}

#define FAIL_BEFORE(call)     \
  do {                        \
    int error = before(call); \
    if (error != 0) {         \
      errno = error;          \
      return -1;              \
    }                         \
  } while (0)

/* The mode argument of an open that may create a file. */
#define READ_MODE(mode, flags)               \
  do {                                       \
    if (takesMode(flags)) {                  \
      va_list arguments;                     \
      va_start(arguments, flags);            \
      mode = (mode_t)va_arg(arguments, int); \
      va_end(arguments);                     \
    }                                        \
  } while (0)

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  READ_MODE(mode, flags);
  FAIL_BEFORE(kOpen);
  if ((flags & O_TMPFILE) == O_TMPFILE && getenv("KESTRON_FAULT_NO_TMPFILE") != NULL) {
    errno = EOPNOTSUPP;
    after(kOpen);
    return -1;
  }
  static int (*next)(const char*, int, ...);
  if (next == NULL) next = real("open");
  int result = next(path, flags, mode);
  after(kOpen);
  return result;
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  READ_MODE(mode, flags);
  return open(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  mode_t mode = 0;
  READ_MODE(mode, flags);
  FAIL_BEFORE(kOpenat);
  static int (*next)(int, const char*, int, ...);
  if (next == NULL) next = real("openat");
  int result = next(directory, path, flags, mode);
  after(kOpenat);
  return result;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  FAIL_BEFORE(kPread);
  static ssize_t (*next)(int, void*, size_t, off_t);
  if (next == NULL) next = real("pread");
  ssize_t result = next(fd, buffer, count, offset);
  after(kPread);
  return result;
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  FAIL_BEFORE(kWrite);
  static ssize_t (*next)(int, const void*, size_t);
  if (next == NULL) next = real("write");
  ssize_t result = next(fd, buffer, count);
  after(kWrite);
  return result;
}

int fstat(int fd, struct stat* info) {
  FAIL_BEFORE(kFstat);
  static int (*next)(int, struct stat*);
  if (next == NULL) next = real("fstat");
  int result = next(fd, info);
  after(kFstat);
  return result;
}

int fstat64(int fd, struct stat64* info) { return fstat(fd, (struct stat*)info); }

int close(int fd) {
  static int (*next)(int);
  if (next == NULL) next = real("close");
  int error = before(kClose);
  if (error != 0) {
    /* A close that fails still releases the descriptor on Linux. */
    next(fd);
    errno = error;
    return -1;
  }
  int result = next(fd);
  after(kClose);
  return result;
}

int rename(const char* from, const char* to) {
  FAIL_BEFORE(kRename);
  static int (*next)(const char*, const char*);
  if (next == NULL) next = real("rename");
  int result = next(from, to);
  after(kRename);
  return result;
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  FAIL_BEFORE(kRenameat);
  static int (*next)(int, const char*, int, const char*);
  if (next == NULL) next = real("renameat");
  int result = next(fromDirectory, from, toDirectory, to);
  after(kRenameat);
  return result;
}

int ftruncate(int fd, off_t length) {
  FAIL_BEFORE(kFtruncate);
  static int (*next)(int, off_t);
  if (next == NULL) next = real("ftruncate");
  int result = next(fd, length);
  after(kFtruncate);
  return result;
}

int ftruncate64(int fd, off64_t length) { return ftruncate(fd, (off_t)length); }

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to,
           int flags) {
  FAIL_BEFORE(kLinkat);
  static int (*next)(int, const char*, int, const char*, int);
  if (next == NULL) next = real("linkat");
  int result = next(fromDirectory, from, toDirectory, to, flags);
  after(kLinkat);
  return result;
}

int flock(int fd, int operation) {
  FAIL_BEFORE(kFlock);
  static int (*next)(int, int);
  if (next == NULL) next = real("flock");
  int result = next(fd, operation);
  after(kFlock);
  return result;
}

/* Every command's argument is an int or a pointer, passed alike. */
int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  FAIL_BEFORE(kFcntl);
  static int (*next)(int, int, ...);
  if (next == NULL) next = real("fcntl");
  int result = next(fd, command, argument);
  after(kFcntl);
  return result;
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  return fcntl(fd, command, argument);
}

int stat(const char* path, struct stat* info) {
  FAIL_BEFORE(kStat);
  static int (*next)(const char*, struct stat*);
  if (next == NULL) next = real("stat");
  int result = next(path, info);
  after(kStat);
  return result;
}

int stat64(const char* path, struct stat64* info) {
  return stat(path, (struct stat*)info);
}

int fchmod(int fd, mode_t mode) {
  FAIL_BEFORE(kFchmod);
  static int (*next)(int, mode_t);
  if (next == NULL) next = real("fchmod");
  int result = next(fd, mode);
  after(kFchmod);
  return result;
}

int unlink(const char* path) {
  FAIL_BEFORE(kUnlink);
  static int (*next)(const char*);
  if (next == NULL) next = real("unlink");
  int result = next(path);
  after(kUnlink);
  return result;
}

int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
  FAIL_BEFORE(kSyncFileRange);
  static int (*next)(int, off64_t, off64_t, unsigned int);
  if (next == NULL) next = real("sync_file_range");
  int result = next(fd, offset, count, flags);
  after(kSyncFileRange);
  return result;
}

int fdatasync(int fd) {
  FAIL_BEFORE(kFdatasync);
  static int (*next)(int);
  if (next == NULL) next = real("fdatasync");
  int result = next(fd);
  after(kFdatasync);
  return result;
}

int link(const char* from, const char* to) {
  FAIL_BEFORE(kLink);
  static int (*next)(const char*, const char*);
  if (next == NULL) next = real("link");
  int result = next(from, to);
  after(kLink);
  return result;
}
