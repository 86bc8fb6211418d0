// The mailbox of /Mname as real processes meet it: a FIFO, a socket or a
// device named as the mailbox is refused at once (nothing waits for a
// reader, no mail goes where it is lost); a lock another program holds is
// waited for, and one held all along ends in an error line naming the
// mailbox; and a record of any size is appended in bounded memory.
// (KESTRON_TEST_BINARY names another binary to run these against.)
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../platform/temp_directory.h"
#include "non_regular_files.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

struct Finished {
  int status = -1;  // -1: it did not end in time, and was killed
  std::string console;
  double seconds = 0;
  long maximumResidentKilobytes = 0;
};

// Runs kestron in `directory`, its console in a file there, for at most
// `limit` seconds.
Finished runKestron(const std::string& directory, const std::vector<std::string>& args,
                    int limit = 60) {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  std::string program = other != nullptr ? other : KESTRON_BINARY;
  std::string consolePath = directory + "/.console";
  auto began = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    std::vector<std::string> copies = args;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Finished run;
  int status = 0;
  struct rusage usage;
  std::memset(&usage, 0, sizeof usage);
  auto deadline = began + std::chrono::seconds(limit);
  for (;;) {
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) {
      run.status = status;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  run.maximumResidentKilobytes = usage.ru_maxrss;
  run.console = readFile(consolePath);
  ::unlink(consolePath.c_str());
  return run;
}

int exitStatus(const Finished& run) {
  return run.status >= 0 && WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

std::string smallThread() {
  Thread thread;
  thread.header.subject = "Small";
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    m.parent = n - 1;
    m.text = "Message " + std::to_string(n) + ".";
    thread.messages.push_back(m);
  }
  return buildThread(thread);
}

TEST(MailboxProcess, AFifoASocketOrADeviceIsNoMailbox) {
  TempDirectory dir;
  writeFile(dir / "THREAD.DAT", smallThread());
  std::string socketPath = dir / "SOCKET";
  int listening = testing::makeFifoAndSocket(dir / "FIFO", socketPath);
  ASSERT_GE(listening, 0);
  for (const char* name : {"FIFO", "SOCKET", "/dev/null"}) {
    Finished run = runKestron(dir.path(), {"THREAD.DAT", std::string("/M") + name}, 20);
    EXPECT_EQ(exitStatus(run), 1) << name << ": " << run.console;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    EXPECT_NE(run.console.find("**ERROR** Cannot open mailbox file " + upper +
                               ": not a regular file\r\n"),
              std::string::npos)
        << name << ": " << run.console;
  }
  ::close(listening);
}

// Another program's lock file: one that goes after a while is waited for;
// one that stays (its process lives) ends the item with an error line
// after the wait, the mailbox and the other program's lock file as they
// were.
TEST(MailboxProcess, AnotherProgramsLockIsWaitedForAndABoundedWaitEndsInAnError) {
  TempDirectory dir;
  writeFile(dir / "THREAD.DAT", smallThread());
  const std::string old = "From old@example.com Thu Jan  1 00:00:00 1970\n\nold\n\n";
  writeFile(dir / "BOX", old);
  writeFile(dir / "BOX.lock", "1\n");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ::unlink((dir / "BOX.lock").c_str());
  });
  Finished waited = runKestron(dir.path(), {"THREAD.DAT", "/MBOX", "/LIDX"});
  release.join();
  EXPECT_EQ(exitStatus(waited), 0) << waited.console;
  EXPECT_GE(waited.seconds, 1.4);
  EXPECT_GT(readFile(dir / "BOX").size(), old.size());
  EXPECT_TRUE(readFile(dir / "BOX").starts_with(old));

  writeFile(dir / "BOX", old);
  writeFile(dir / "IDX", "");
  writeFile(dir / "BOX.lock", "1\n");
  Finished refused = runKestron(dir.path(), {"THREAD.DAT", "/MBOX", "/LIDX"}, 90);
  EXPECT_EQ(exitStatus(refused), 1) << refused.console;
  EXPECT_GE(refused.seconds, 29.0);
  EXPECT_NE(refused.console.find("**ERROR** THREAD.DAT not converted: mailbox BOX is "
                                 "locked by another program\r\n"),
            std::string::npos)
      << refused.console;
  EXPECT_EQ(readFile(dir / "BOX"), old);
  EXPECT_EQ(readFile(dir / "IDX"), "");
  EXPECT_EQ(readFile(dir / "BOX.lock"), "1\n");
}

// A thread of about 10 MB whose texts are all bytes above 127: unfilled
// (/C0) each of them is six times as long in the mailbox, in quoted-
// printable UTF-8, about 75 MB in all, appended in memory that does not
// grow with it.
TEST(MailboxProcess, ALargeRecordIsAppendedInBoundedMemory) {
  TempDirectory dir;
  // Made by a process of its own: a child's largest size counts the
  // memory it shared with this process before it started kestron.
  pid_t maker = ::fork();
  if (maker == 0) {
    Thread thread;
    thread.header.subject = "Large";
    uint32_t seed = 12345;
    for (int n = 1; n <= 320; ++n) {
      ThreadMessage m;
      m.number = n;
      m.parent = n / 2;
      m.text.resize(32000);
      for (char& c : m.text) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(128 + (seed >> 16) % 128);
      }
      thread.messages.push_back(m);
    }
    writeFile(dir / "LARGE.DAT", buildThread(thread));
    ::_exit(0);
  }
  int made = 0;
  ASSERT_EQ(::waitpid(maker, &made, 0), maker);
  ASSERT_TRUE(WIFEXITED(made) && WEXITSTATUS(made) == 0);
  Finished run = runKestron(dir.path(), {"LARGE.DAT", "/MBOX", "/C0"}, 120);
  ASSERT_EQ(exitStatus(run), 0) << run.console;
  struct stat box;
  ASSERT_EQ(::stat((dir / "BOX").c_str(), &box), 0);
  EXPECT_GT(box.st_size, 60'000'000);
  EXPECT_LT(run.maximumResidentKilobytes, 64 * 1024);
}

}  // namespace
}  // namespace kestron::testing
