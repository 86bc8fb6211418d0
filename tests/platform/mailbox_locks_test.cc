// A mailbox on the disk is locked as mail programs lock theirs: a lock
// file NAME.lock holding this process's number while the lock is held, an
// fcntl lock and flock on the file; a lock file of a process that has
// ended, or one without a number older than five minutes, is removed; a
// lock another holder keeps is waited for, then given up as busy; a
// mailbox replaced meanwhile is locked as the file its name now leads to.
// Only a regular file is a mailbox: a FIFO, a socket or a device is
// refused without an open that could wait.
#include "platform/posix/appended_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstring>
#include <string>

#include "platform/posix/posix_files.h"
#include "non_regular_files.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using testing::exists;
using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;

constexpr std::chrono::milliseconds kShortPatience{300};

class MailboxLocks : public ::testing::Test {
 protected:
  std::unique_ptr<AppendedFile> open(const std::string& name = "BOX") {
    Opened<AppendedFile> opened =
        openMailboxFile(dir / name, temporaries, kShortPatience);
    EXPECT_TRUE(opened) << opened.reason;
    return std::move(opened.file);
  }
  std::string lockFile() const { return dir / "BOX.lock"; }

  TempDirectory dir;
  TemporaryNames temporaries = temporaryNamesOfThisProcess();
};

// The number of a process that has ended (and been waited for).
pid_t endedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(MailboxLocks, ALockFileWithThisProcessNumberStandsWhileTheLockIsHeld) {
  writeFile(dir / "BOX", "From x\n\n");
  auto box = open();
  ASSERT_TRUE(box->lock());
  EXPECT_EQ(readFile(lockFile()), std::to_string(::getpid()) + "\n");
  // Nothing else is left of its making.
  EXPECT_EQ(testing::listNames(dir.path()).size(), 2u);
  ASSERT_TRUE(box->append("From y\n\n"));
  box->unlock();
  EXPECT_FALSE(exists(lockFile()));
  EXPECT_EQ(readFile(dir / "BOX"), "From x\n\nFrom y\n\n");
}

TEST_F(MailboxLocks, ALockFileOfAnEndedProgramIsRemoved) {
  writeFile(dir / "BOX", "");
  for (bool numbered : {true, false}) {
    writeFile(lockFile(), numbered ? std::to_string(endedProcess()) + "\n" : "");
    if (!numbered) {
      // Six minutes old.
      struct timeval times[2] = {{::time(nullptr) - 360, 0}, {::time(nullptr) - 360, 0}};
      ASSERT_EQ(::utimes(lockFile().c_str(), times), 0);
    }
    auto box = open();
    ASSERT_TRUE(box->lock()) << numbered;
    EXPECT_EQ(readFile(lockFile()), std::to_string(::getpid()) + "\n");
    box->unlock();
    EXPECT_FALSE(exists(lockFile()));
  }
}

TEST_F(MailboxLocks, ALockAnotherHolderKeepsIsWaitedForThenBusy) {
  writeFile(dir / "BOX", "From x\n\n");
  struct Holder {
    const char* what;
    std::function<std::function<void()>()> take;
  };
  const std::string box = dir / "BOX";
  const std::string lock = lockFile();
  const Holder holders[] = {
      // A live process's lock file (the first process lives as long as
      // the system), and one without a number that is new.
      {"lock file of a live process",
       [&] {
         writeFile(lock, "1\n");
         return std::function<void()>([&] { ::unlink(lock.c_str()); });
       }},
      {"new lock file without a number",
       [&] {
         writeFile(lock, "");
         return std::function<void()>([&] { ::unlink(lock.c_str()); });
       }},
      // fcntl locks are the process's own: another process holds it.
      {"fcntl lock",
       [&] {
         int ready[2];
         EXPECT_EQ(::pipe(ready), 0);
         pid_t child = ::fork();
         if (child == 0) {
           int fd = ::open(box.c_str(), O_RDWR);
           struct flock whole;
           std::memset(&whole, 0, sizeof whole);
           whole.l_type = F_WRLCK;
           whole.l_whence = SEEK_SET;
           ::fcntl(fd, F_SETLKW, &whole);
           char c = 'x';
           if (::write(ready[1], &c, 1) != 1) ::_exit(1);
           ::pause();
           ::_exit(0);
         }
         char c;
         EXPECT_EQ(::read(ready[0], &c, 1), 1);
         ::close(ready[0]);
         ::close(ready[1]);
         return std::function<void()>([child] {
           ::kill(child, SIGKILL);
           int status;
           ::waitpid(child, &status, 0);
         });
       }},
      {"flock",
       [&] {
         int fd = ::open(box.c_str(), O_RDWR);
         EXPECT_EQ(::flock(fd, LOCK_EX), 0);
         return std::function<void()>([fd] { ::close(fd); });
       }},
  };
  for (const Holder& holder : holders) {
    std::function<void()> release = holder.take();
    auto mailbox = open();
    auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(mailbox->lock()) << holder.what;
    EXPECT_TRUE(mailbox->lockBusy()) << holder.what;
    EXPECT_GE(std::chrono::steady_clock::now() - began, kShortPatience) << holder.what;
    // What it held while it tried is given back: the other holder's lock
    // file stays, and the file can be locked once the holder is gone.
    release();
    ASSERT_TRUE(mailbox->lock()) << holder.what;
    EXPECT_FALSE(mailbox->lockBusy()) << holder.what;
    mailbox->unlock();
    EXPECT_EQ(readFile(box), "From x\n\n") << holder.what;
  }
}

TEST_F(MailboxLocks, AMailboxReplacedByAnotherFileIsLockedAsTheNewOne) {
  writeFile(dir / "BOX", "From old\n\n");
  auto box = open();
  writeFile(dir / "NEW", "From new\n\n");
  ASSERT_EQ(::rename((dir / "NEW").c_str(), (dir / "BOX").c_str()), 0);
  ASSERT_TRUE(box->lock());
  EXPECT_EQ(box->size(), 10);
  ASSERT_TRUE(box->append("From added\n\n"));
  box->unlock();
  EXPECT_EQ(readFile(dir / "BOX"), "From new\n\nFrom added\n\n");
}

TEST_F(MailboxLocks, OnlyARegularFileOrNothingIsAMailbox) {
  std::string socketPath = dir / "SOCKET";
  int listening = testing::makeFifoAndSocket(dir / "FIFO", socketPath);
  ASSERT_GE(listening, 0);
  for (const std::string& name : {dir / "FIFO", socketPath, std::string("/dev/null")}) {
    Opened<AppendedFile> opened = openMailboxFile(name, temporaries, kShortPatience);
    EXPECT_FALSE(opened) << name;
    EXPECT_TRUE(opened.notRegular) << name;
  }
  ::close(listening);
  Opened<AppendedFile> missingDirectory =
      openMailboxFile(dir / "NODIR/BOX", temporaries, kShortPatience);
  EXPECT_FALSE(missingDirectory);
  EXPECT_EQ(missingDirectory.reason, "No such file or directory");
  auto fresh = open("NEW");
  EXPECT_FALSE(exists(dir / "NEW"));
}

TEST_F(MailboxLocks, TheNoteIsAHiddenFileBesideTheMailbox) {
  writeFile(dir / "BOX", "");
  auto box = open();
  ASSERT_TRUE(box->lock());
  std::string text;
  ASSERT_TRUE(box->readNote(text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(box->writeNote("a note\n"));
  EXPECT_EQ(readFile(dir / ".BOX.kestron-append"), "a note\n");
  ASSERT_TRUE(box->writeNote("two\n"));
  ASSERT_TRUE(box->readNote(text));
  EXPECT_EQ(text, "two\n");
  EXPECT_TRUE(box->removeNote());
  EXPECT_FALSE(exists(dir / ".BOX.kestron-append"));
  box->unlock();
}

}  // namespace
}  // namespace kestron
