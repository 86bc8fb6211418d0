// The kestron binary as a real process whose console is a pseudo-terminal,
// under a UTF-8 locale and under "C", compared byte for byte: on a
// terminal that shows UTF-8 the store texts are translated from code page
// 437 and the file names go out as they are; redirected, or on a terminal
// of another character set, the console has its usual bytes; the
// documents and the index never change with the terminal.
//
// KESTRON_TEST_BINARY names another binary to run these against, and
// KESTRON_TEST_RUNNER a program that runs it (wine for kestron.exe: a
// Windows console gets its text in UTF-16, which wine's console shows on
// the terminal in the locale's character set). Under a runner only the
// cases with a UTF-8 locale are run, and what the runner's console makes
// of a screen is left out on both sides: its own control sequences (wine
// hides and shows the cursor) and the blanks at the end of a line, which
// a console screen does not show.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../platform/temp_directory.h"
#include "accented_thread.h"
#include "store_builder.h"

extern char** environ;

namespace kestron::testing {
namespace {

std::string binary() {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  return other != nullptr ? other : KESTRON_BINARY;
}

std::optional<std::string> runner() {
  const char* named = std::getenv("KESTRON_TEST_RUNNER");
  if (named == nullptr || *named == '\0') return std::nullopt;
  return std::string(named);
}

// Where a stream of the process goes.
enum class Stream { Terminal, File };

struct Launch {
  std::vector<std::string> arguments;
  // The locale variables, every other one left out: "LC_ALL=C.UTF-8".
  std::vector<std::string> locale;
  Stream output = Stream::Terminal;
  Stream error = Stream::Terminal;
};

struct Finished {
  int status = -1;
  // Everything the terminal received, and the files standard output and
  // standard error went to where they were redirected.
  std::string terminal;
  std::string outputFile;
  std::string errorFile;
};

bool isLocaleVariable(const char* entry) {
  return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0 ||
         std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

// What a console screen shows of `bytes`: without the control sequences a
// terminal acts on (ESC "[" ... final byte, ESC "]" ... BEL; kestron itself
// never writes an ESC) and without the blanks at the end of each line.
std::string asScreenShows(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1B' && i + 1 < bytes.size()) {
      size_t j = i + 2;
      if (bytes[i + 1] == '[') {
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
      } else if (bytes[i + 1] == ']') {
        while (j < bytes.size() && bytes[j] != '\a') ++j;
      }
      i = j;
      continue;
    }
    if (bytes[i] == '\r') {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
    out += bytes[i];
  }
  return out;
}

// What the terminal is expected to show of `console`.
std::string onTerminal(const std::string& console) {
  return runner() ? asScreenShows(console) : console;
}

// Runs the binary in `directory` with the terminal's line discipline
// passing every byte as it comes (no CR added before a LF), 200 columns
// wide, standard input from /dev/null.
Finished launch(const std::string& directory, const Launch& how) {
  Finished finished;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return finished;
  std::string slaveName = ::ptsname(master);
  winsize size{};
  size.ws_row = 50;
  size.ws_col = 200;
  ::ioctl(master, TIOCSWINSZ, &size);
  int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  termios modes{};
  ::tcgetattr(slave, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(slave, TCSANOW, &modes);

  std::vector<std::string> argv;
  if (std::optional<std::string> run = runner()) argv.push_back(*run);
  argv.push_back(binary());
  argv.insert(argv.end(), how.arguments.begin(), how.arguments.end());
  std::vector<std::string> environment = how.locale;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!isLocaleVariable(*entry)) environment.emplace_back(*entry);
  }
  std::vector<char*> argvPointers, envPointers;
  for (std::string& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  for (std::string& e : environment) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);
  std::string outputPath = directory + "/../stdout";
  std::string errorPath = directory + "/../stderr";

  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    int out = how.output == Stream::Terminal
                  ? slave
                  : ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = how.error == Stream::Terminal
                  ? slave
                  : ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(master);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
    ::_exit(127);
  }
  ::close(slave);
  // Read until every holder of the terminal has closed it (EIO), or for at
  // most a few seconds after the process ended.
  std::optional<std::chrono::steady_clock::time_point> ended;
  int status = 0;
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    int n = ::poll(&ready, 1, 100);
    if (n > 0) {
      char buffer[4096];
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      finished.terminal.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (!ended && ::waitpid(child, &status, WNOHANG) == child) {
      ended = std::chrono::steady_clock::now();
    }
    if (ended && std::chrono::steady_clock::now() - *ended > std::chrono::seconds(5)) {
      break;
    }
  }
  ::close(master);
  if (!ended) ::waitpid(child, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (runner()) finished.terminal = asScreenShows(finished.terminal);
  if (how.output == Stream::File) finished.outputFile = readFile(outputPath);
  if (how.error == Stream::File) finished.errorFile = readFile(errorPath);
  return finished;
}

const std::string kBanner = "KESTRON Version 3.6\r\n\r\n";
const std::string kIdentification =
    "Forum thread;  input file = CAF\xC3\xA9.DAT   output file = CAF\xC3\xA9.TXT\r\n";
const std::string kTail = "Last updated: 01/01/96\r\nTotal messages: 1 \r\n";
// The console of the run as it always was, and as a UTF-8 terminal shows it.
const std::string kPlainConsole = kBanner + kIdentification + kFrancais +
                                  " Forum   Section: " + kGeneral +
                                  "   Subject: " + kCreme + "\r\n" + kTail;
const std::string kUtf8Console =
    kBanner + kIdentification + kAccentedForumLineInUtf8 + "\r\n" + kTail;

class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = dir_ / "work";
    makeDirectory(work_);
    writeFile(work_ + "/CAF\xC3\xA9.DAT", accentedThread());
  }
  // Each run starts from the store files alone.
  Finished run(const Launch& how) {
    for (const std::string& name : listNames(work_)) {
      if (!name.ends_with(".DAT")) std::remove((work_ + "/" + name).c_str());
    }
    return launch(work_, how);
  }
  std::string file(const std::string& name) { return readFile(work_ + "/" + name); }

  TempDirectory dir_;
  std::string work_;
};

TEST_F(TerminalConsole, AUtf8TerminalShowsTheStoreTextsInUtf8AndTheNamesAsTheyAre) {
  const std::vector<std::string> arguments = {"CAF\xC3\xA9.DAT", "/LINDEX.TXT"};
  // Redirected: the bytes the console always had, and the documents to
  // compare the terminal runs' with.
  Finished redirected =
      run({arguments, {"LC_ALL=C.UTF-8"}, Stream::File, Stream::Terminal});
  ASSERT_EQ(redirected.status, 0);
  EXPECT_EQ(redirected.outputFile, kPlainConsole);
  EXPECT_EQ(redirected.terminal, "");
  const std::string document = file("CAF\xC3\xA9.TXT");
  const std::string index = file("INDEX.TXT");
  ASSERT_NE(document.find(kFrancais), std::string::npos);

  struct Case {
    const char* name;
    std::vector<std::string> locale;
    std::string console;
    // This system has the locale: wine shows a console in it (and reads
    // the command line in it), else in ASCII.
    bool generated = true;
  };
  const Case cases[] = {
      {"LC_ALL", {"LC_ALL=C.UTF-8"}, kUtf8Console},
      {"LANG alone", {"LANG=C.UTF-8"}, kUtf8Console},
      {"LC_CTYPE over LANG", {"LANG=C", "LC_CTYPE=C.UTF-8"}, kUtf8Console},
      {"C over LANG", {"LANG=C.UTF-8", "LC_ALL=C"}, kPlainConsole},
      // The terminal was set up for the character set the name spells out,
      // whether or not this system has generated that locale.
      {"a UTF-8 locale not generated here", {"LANG=xx_XX.UTF-8"}, kUtf8Console, false},
      {"another character set", {"LC_ALL=C.ISO-8859-1"}, kPlainConsole, false},
      {"no locale", {}, kPlainConsole},
  };
  for (const Case& c : cases) {
    bool utf8 = c.console == kUtf8Console;
    if (runner() && (!utf8 || !c.generated)) continue;
    Finished seen = run({arguments, c.locale});
    EXPECT_EQ(seen.status, 0) << c.name;
    EXPECT_EQ(seen.terminal, onTerminal(c.console)) << c.name;
    EXPECT_EQ(file("CAF\xC3\xA9.TXT"), document) << c.name;
    EXPECT_EQ(file("INDEX.TXT"), index) << c.name;
  }
}

TEST_F(TerminalConsole, TheConsoleOnStandardErrorFollowsThatStream) {
  // "-": the document on standard output (a file here), the console on
  // standard error (the terminal), each as the stream it is on asks.
  Finished streamed =
      run({{"CAF\xC3\xA9.DAT", "-"}, {"LC_ALL=C.UTF-8"}, Stream::File, Stream::Terminal});
  EXPECT_EQ(streamed.status, 0);
  EXPECT_EQ(streamed.terminal, onTerminal(kBanner +
                                          "Forum thread;  input file = CAF\xC3\xA9.DAT   "
                                          "output file = -\r\n" +
                                          kAccentedForumLineInUtf8 + "\r\n" + kTail));
  EXPECT_NE(streamed.outputFile.find(kFrancais + " Forum"), std::string::npos);
  // The terminal on standard output is no console when the console is
  // standard error.
  Finished redirected =
      run({{"CAF\xC3\xA9.DAT", "-"}, {"LC_ALL=C.UTF-8"}, Stream::Terminal, Stream::File});
  EXPECT_EQ(redirected.status, 0);
  EXPECT_NE(redirected.errorFile.find(kFrancais + " Forum"), std::string::npos);
  EXPECT_EQ(redirected.errorFile.find("Français"), std::string::npos);
}

TEST_F(TerminalConsole, SeveralFilesAtOnceShowTheirLinesInUtf8InTheirOrder) {
  for (const char* name : {"A\xC3\xA9.DAT", "B\xC3\xA9.DAT", "C\xC3\xA9.DAT"}) {
    writeFile(work_ + "/" + name, accentedThread());
  }
  Finished seen = run({{"?\xC3\xA9.DAT", "/J3"}, {"LC_ALL=C.UTF-8"}});
  EXPECT_EQ(seen.status, 0);
  std::string expected = kBanner;
  for (const char* stem : {"A\xC3\xA9", "B\xC3\xA9", "C\xC3\xA9"}) {
    expected += std::string("Forum thread;  input file = ") + stem +
                ".DAT   output file = " + stem + ".TXT\r\n" + kAccentedForumLineInUtf8 +
                "\r\n" + kTail;
  }
  expected +=
      "Total files processed: 3   Total messages processed: 3 \r\n"
      "Forum threads: 3   Total messages: 3 \r\n";
  EXPECT_EQ(seen.terminal, onTerminal(expected));
}

}  // namespace
}  // namespace kestron::testing
