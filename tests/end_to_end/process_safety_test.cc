// The kestron binary as real processes meet it: interrupted in the middle
// of a large document, two runs appending to one index at once, a console
// pipe closed by "head", documents that replace files with their own
// permission bits or that are symbolic links, and a file system that is
// full. (KESTRON_TEST_BINARY names another binary to run these against,
// such as an older build.)
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../platform/temp_directory.h"
#include "process_inputs.h"

namespace kestron::testing {
namespace {

std::string binary() {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  return other != nullptr ? other : KESTRON_BINARY;
}

// The names in `directory` that begin with `prefix`.
std::vector<std::string> entriesStartingWith(const std::string& directory,
                                             const std::string& prefix) {
  std::vector<std::string> found;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    ::closedir(dir);
  }
  return found;
}

// The temporary files in `directory` that hold bytes: documents being
// written.
int temporaryFilesWithBytes(const std::string& directory) {
  int writing = 0;
  for (const std::string& name : entriesStartingWith(directory, ".kestron")) {
    struct stat info;
    if (::stat((directory + "/" + name).c_str(), &info) == 0 && info.st_size > 0) {
      ++writing;
    }
  }
  return writing;
}

// A kestron process in `directory`; its standard output is `out` (or
// /dev/null), its standard input /dev/null.
pid_t start(const std::string& directory, const std::vector<std::string>& arguments,
            int out = -1) {
  std::string program = binary();
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
  if (::chdir(directory.c_str()) != 0) ::_exit(127);
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// True when process `pid` holds open a file of `directory` that has bytes
// but no name there yet: a document written as an unnamed file.
int unnamedFilesWritten(pid_t pid, const std::string& directory);

bool writesUnnamedFile(pid_t pid, const std::string& directory) {
  return unnamedFilesWritten(pid, directory) > 0;
}

// How many such files process `pid` holds open.
int unnamedFilesWritten(pid_t pid, const std::string& directory) {
  int written = 0;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& fd : entriesStartingWith(fds, "")) {
    char target[4096];
    ssize_t n = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    std::string path(target, static_cast<size_t>(n));
    struct stat info;
    if (path.rfind(directory + "/", 0) == 0 &&
        path.find("(deleted)") != std::string::npos &&
        ::stat((fds + "/" + fd).c_str(), &info) == 0 && info.st_size > 0) {
      ++written;
    }
  }
  return written;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits, up to 30 s, until `ready` holds or the run `pid` has ended, and
// looks again every `pause`: the moment a signal is sent.
template <typename Ready>
void waitUntil(pid_t pid, Ready ready, std::chrono::microseconds pause) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready() || ::waitpid(pid, nullptr, WNOHANG) != 0) return;
    std::this_thread::sleep_for(pause);
  }
}

// --- Interrupts ----------------------------------------------------------------

// Sends `signalNumber` to the run `pid` and waits for it: false when the run
// was done before the signal came; a run it reached was ended by it.
bool interrupt(pid_t pid, int signalNumber) {
  ::kill(pid, signalNumber);
  int status = waitFor(pid);
  if (WIFEXITED(status)) return false;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber)
      << "signal " << signalNumber;
  return true;
}

TEST(ProcessSafety, AnInterruptedDocumentLeavesTheOldFileAndNoTemporaryFile) {
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    bool interrupted = false;
    // Each attempt doubles the thread, until the signal meets the run in
    // the middle of the document.
    for (int attempt = 0, messages = 1000; attempt < 3 && !interrupted;
         ++attempt, messages *= 2) {
      TempDirectory dir;
      writeFile(dir / "big.dat", bigThread(messages, 20000));
      writeFile(dir / "BIG.TXT", "an older document\r\n");
      writeFile(dir / "IDX", "OLD\r\n");
      pid_t pid = start(dir.path(), {"BIG.DAT", "/LIDX", "/C40"});
      // The signal goes out once the document is being written: bytes
      // stand in a new file beside the old one, named or not (or, where a
      // run writes straight into the old one, that one has changed).
      waitUntil(
          pid,
          [&] {
            return readFile(dir / "BIG.TXT") != "an older document\r\n" ||
                   temporaryFilesWithBytes(dir.path()) > 0 ||
                   writesUnnamedFile(pid, dir.path());
          },
          std::chrono::microseconds(200));
      if (!interrupt(pid, signalNumber)) continue;  // it was done before
      interrupted = true;
      EXPECT_EQ(readFile(dir / "BIG.TXT"), "an older document\r\n") << signalNumber;
      EXPECT_EQ(entriesStartingWith(dir.path(), "."),
                (std::vector<std::string>{".", ".."}))
          << signalNumber;
      EXPECT_EQ(readFile(dir / "IDX"), "OLD\r\n") << signalNumber;
    }
    EXPECT_TRUE(interrupted) << "the run always ended before signal " << signalNumber;
  }
}

// A run converting four files at once, interrupted while several of its
// documents are being written: no temporary file is left, every document
// is the old one or the complete new one, and every index line added has
// its complete document in place (the lines come in the order of the
// files, so they are the first lines of the uninterrupted run's index).
TEST(ProcessSafety, AnInterruptedParallelRunLeavesNoTemporaryFile) {
  constexpr int kFiles = 12;
  const std::string old = "an older document\r\n";
  auto fill = [&](const TempDirectory& dir, int messages) {
    for (int i = 0; i < kFiles; ++i) {
      writeFile(dir / ("T" + std::to_string(i) + ".DAT"), bigThread(messages, 4000));
      if (i % 2 == 0) writeFile(dir / ("T" + std::to_string(i) + ".TXT"), old);
    }
    writeFile(dir / "IDX", "OLD\r\n");
  };
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    bool interrupted = false;
    for (int attempt = 0, messages = 300; attempt < 4 && !interrupted;
         ++attempt, messages *= 2) {
      TempDirectory whole, dir;
      fill(whole, messages);
      fill(dir, messages);
      ASSERT_EQ(waitFor(start(whole.path(), {"*.DAT", "/LIDX", "/J1"})), 0);
      pid_t pid = start(dir.path(), {"*.DAT", "/LIDX", "/J4"});
      // The signal goes out once two documents are being written.
      waitUntil(
          pid,
          [&] {
            return temporaryFilesWithBytes(dir.path()) +
                       unnamedFilesWritten(pid, dir.path()) >=
                   2;
          },
          std::chrono::microseconds(100));
      if (!interrupt(pid, signalNumber)) continue;  // it was done before
      interrupted = true;
      EXPECT_EQ(entriesStartingWith(dir.path(), "."),
                (std::vector<std::string>{".", ".."}))
          << signalNumber;
      std::string index = readFile(dir / "IDX");
      std::string complete = readFile(whole / "IDX");
      EXPECT_EQ(complete.substr(0, index.size()), index) << signalNumber;
      for (int i = 0; i < kFiles; ++i) {
        std::string name = "T" + std::to_string(i);
        std::string document = readFile(dir / (name + ".TXT"));
        bool lined = index.find(name + ".DAT;") != std::string::npos;
        bool whole_document = document == readFile(whole / (name + ".TXT"));
        EXPECT_TRUE(whole_document || (!lined && i % 2 == 0 && document == old) ||
                    (!lined && i % 2 == 1 && !exists(dir / (name + ".TXT"))))
            << name << " after signal " << signalNumber;
      }
    }
    EXPECT_TRUE(interrupted) << "the run always ended before signal " << signalNumber;
  }
}

// A kill that cannot be caught leaves the old document, and no temporary
// file outlives the next run into the same directory.
TEST(ProcessSafety, AKilledRunLeavesNoTemporaryFileBehindTheNextRun) {
  TempDirectory dir;
  writeFile(dir / "big.dat", bigThread(2000, 20000));
  writeFile(dir / "small.dat", article("small"));
  writeFile(dir / "BIG.TXT", "an older document\r\n");
  pid_t pid = start(dir.path(), {"BIG.DAT", "/C40"});
  waitUntil(
      pid,
      [&] {
        return writesUnnamedFile(pid, dir.path()) ||
               !entriesStartingWith(dir.path(), ".kestron").empty();
      },
      std::chrono::microseconds(200));
  ::kill(pid, SIGKILL);
  int status = waitFor(pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill";
  EXPECT_EQ(readFile(dir / "BIG.TXT"), "an older document\r\n");
  pid_t next = start(dir.path(), {"SMALL.DAT"});
  EXPECT_EQ(WEXITSTATUS(waitFor(next)), 0);
  EXPECT_EQ(readFile(dir / "SMALL.TXT"), articleDocument("small"));
  EXPECT_EQ(entriesStartingWith(dir.path(), ".kestron"), std::vector<std::string>{});
  EXPECT_EQ(readFile(dir / "BIG.TXT"), "an older document\r\n");
}

// --- Two runs, one index -----------------------------------------------------

TEST(ProcessSafety, TwoRunsAppendingToOneIndexLoseNoLine) {
  constexpr int kTrials = 20;
  constexpr int kFilesEach = 8;
  TempDirectory dir;
  std::set<std::string> expected;
  for (const char* prefix : {"A", "B"}) {
    // A large thread first, so that both runs have started before either
    // writes its first line.
    std::string first = std::string(prefix) + "0.DAT";
    writeFile(dir / first, bigThread(3000, 3000));
    expected.insert(first + ";Forum thread;;;Big;3000\r\n");
    for (int i = 1; i < kFilesEach; ++i) {
      std::string name = std::string(prefix) + std::to_string(i) + ".DAT";
      writeFile(dir / name, article(name));
      expected.insert(name + ";Display article;;;" + name + ";   1\r\n");
    }
  }
  int lost = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    writeFile(dir / "IDX", "OLD\r\n\x1A");
    pid_t first = start(dir.path(), {"A*.DAT", "/X", "/LIDX"});
    pid_t second = start(dir.path(), {"B*.DAT", "/X", "/LIDX"});
    EXPECT_EQ(waitFor(first), 0);
    EXPECT_EQ(waitFor(second), 0);
    std::string index = readFile(dir / "IDX");
    ASSERT_EQ(index.substr(0, 5), "OLD\r\n") << trial;
    std::multiset<std::string> lines = linesFrom(index, 5);
    if (lines != std::multiset<std::string>(expected.begin(), expected.end())) ++lost;
  }
  EXPECT_EQ(lost, 0) << "trials out of " << kTrials << " lost or damaged lines";
}

// --- A closed console ----------------------------------------------------------

TEST(ProcessSafety, AConsolePipeClosedByHeadStopsNothing) {
  TempDirectory dir;
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "F" + std::to_string(100 + i) + ".DAT";
    writeFile(dir / name, article(name));
  }
  std::string expectedIndex;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "F" + std::to_string(100 + i) + ".DAT";
    expectedIndex += name + ";Display article;;;" + name + ";   1\r\n";
  }
  // Through a shell, as the user types it.
  std::string command =
      "cd '" + dir.path() + "' && { '" + binary() +
      "' '*.DAT' /LIX.LST < /dev/null; echo $? > status; } | head -c 10 > "
      "head.out";
  ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0);
  EXPECT_EQ(readFile(dir / "head.out"), "KESTRON Ve");
  EXPECT_EQ(readFile(dir / "status"), "0\n");
  EXPECT_EQ(readFile(dir / "IX.LST"), expectedIndex);
  EXPECT_EQ(readFile(dir / "F139.TXT"), articleDocument("F139.DAT"));
  // A pipe that is closed before the first byte is written.
  ::unlink((dir / "IX.LST").c_str());
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  pid_t pid = start(dir.path(), {"*.DAT", "/LIX.LST"}, ends[1]);
  ::close(ends[1]);
  int status = waitFor(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(dir / "IX.LST"), expectedIndex);
}

// --- What a new document keeps of the file it replaces ------------------------

TEST(ProcessSafety, ADocumentKeepsThePermissionBitsOfTheFileItReplaces) {
  for (mode_t mode : {0640, 0604, 0600, 0755}) {
    TempDirectory dir;
    writeFile(dir / "a.dat", article("a"));
    writeFile(dir / "A.TXT", "old");
    ASSERT_EQ(::chmod((dir / "A.TXT").c_str(), mode), 0);
    EXPECT_EQ(waitFor(start(dir.path(), {"A.DAT"})), 0);
    struct stat info;
    ASSERT_EQ(::stat((dir / "A.TXT").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(readFile(dir / "A.TXT"), articleDocument("a"));
  }
}

TEST(ProcessSafety, AnOutputThatIsASymbolicLinkIsReplacedWhereItPoints) {
  TempDirectory dir;
  makeDirectory(dir / "real");
  writeFile(dir / "a.dat", article("a"));
  writeFile(dir / "real/target.txt", "old");
  ASSERT_EQ(::symlink("real/target.txt", (dir / "A.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("real/new.txt", (dir / "B.TXT").c_str()), 0);  // dangling
  EXPECT_EQ(waitFor(start(dir.path(), {"A.DAT"})), 0);
  EXPECT_EQ(waitFor(start(dir.path(), {"A.DAT", "B.TXT"})), 0);
  struct stat info;
  for (const char* link : {"A.TXT", "B.TXT"}) {
    ASSERT_EQ(::lstat((dir / link).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << link;
  }
  EXPECT_EQ(readFile(dir / "real/target.txt"), articleDocument("a"));
  EXPECT_EQ(readFile(dir / "real/new.txt"), articleDocument("a"));
  EXPECT_EQ(entriesStartingWith(dir / "real", ".k"), std::vector<std::string>{});
}

// Root may write any file, so root's tests run kestron as the user nobody,
// who owns the directory and its files (CI runs as root).
TEST(ProcessSafety, AReadOnlyDocumentIsNotReplaced) {
  constexpr uid_t kNobody = 65534;
  const bool asRoot = ::geteuid() == 0;
  TempDirectory dir;
  writeFile(dir / "a.dat", article("a"));
  writeFile(dir / "A.TXT", "old");
  ASSERT_EQ(::chmod((dir / "A.TXT").c_str(), 0444), 0);
  int console = ::open((dir / "console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(console, 0);
  if (asRoot) {
    for (const std::string& name : {std::string(), std::string("a.dat"),
                                    std::string("A.TXT"), std::string("console.txt")}) {
      ASSERT_EQ(
          ::chown((name.empty() ? dir.path() : dir / name).c_str(), kNobody, kNobody), 0);
    }
  }
  std::string program = binary();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (asRoot && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                   ::setuid(kNobody) != 0)) {
      ::_exit(126);
    }
    ::dup2(console, STDOUT_FILENO);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "A.DAT", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(console);
  int status = waitFor(pid);
  if (asRoot && WIFEXITED(status) && WEXITSTATUS(status) >= 126) {
    GTEST_SKIP() << "the user nobody cannot run " << program << " here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(readFile(dir / "console.txt")
                .find("**ERROR** Cannot create output file A.TXT: Permission denied\r\n"),
            std::string::npos);
  EXPECT_EQ(readFile(dir / "A.TXT"), "old");
}

// --- A full file system -----------------------------------------------------

// A small tmpfs mounted for one test; it needs the right to mount.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& path) : path_(path) {
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount(path_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(ProcessSafety, AFullFileSystemKeepsTheOldDocumentAndNoTemporaryFile) {
  TempDirectory dir;
  makeDirectory(dir / "small");
  SmallFileSystem small(dir / "small");
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
  writeFile(dir / "big.dat", bigThread(40, 20000));  // about 800 KB of text
  writeFile(dir / "small/BIG.TXT", "an older document\r\n");
  int status = std::system(("cd '" + dir.path() + "' && '" + binary() +
                            "' BIG.DAT SMALL/BIG.TXT /LSMALL/IDX > console.txt")
                               .c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string console = readFile(dir / "console.txt");
  EXPECT_NE(
      console.find("**ERROR** Cannot write output file SMALL/BIG.TXT: No space left "
                   "on device\r\n"),
      std::string::npos)
      << console;
  EXPECT_EQ(readFile(dir / "small/BIG.TXT"), "an older document\r\n");
  EXPECT_EQ(readFile(dir / "small/IDX"), "");
  EXPECT_EQ(entriesStartingWith(dir / "small", ".k"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestron::testing
