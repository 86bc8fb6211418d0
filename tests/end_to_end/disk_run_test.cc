// The whole program on the real disk: upper-case names find lower-case
// files, wildcard matches in another directory, outputs beside them, the
// index appended, and the kestron binary itself with its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "../platform/temp_directory.h"
#include "driver/program.h"
#include "platform/posix/disk_host.h"
#include "process_inputs.h"
#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The absolute path of a document written leads to that document: a later
// derived name that leads there too is refused, and the first text stays.
TEST(DiskRun, AnAbsoluteOutputNameAndADerivedNameAreOneName) {
  TempDirectory dir;
  writeFile(dir / "A.DAT", article("first"));
  writeFile(dir / "B.DAT", article("second"));
  std::string console;
  {
    CurrentDirectory here(dir.path());
    DiskHost host;
    EXPECT_EQ(runProgram(host, "*.DAT " + (dir / "B.TXT")), 1);
  }
  EXPECT_EQ(readFile(dir / "B.TXT"), "Display article   Subject: first\r\n\r\nText.\r\n");
}

TEST(DiskRun, UpperCaseNamesFindFilesWhateverTheirCase) {
  TempDirectory dir;
  std::filesystem::create_directory(dir / "Sub");
  writeFile(dir / "Sub/mail.dat", article("lower"));
  writeFile(dir / "Sub/Other.Dat", article("mixed"));
  {
    CurrentDirectory here(dir.path());
    DiskHost host;
    EXPECT_EQ(runProgram(host, "sub/mail.dat /lindex.lst"), 0);
    EXPECT_EQ(runProgram(host, "sub/*.dat /LINDEX.LST"), 0);
  }
  // The single file's output stands beside it, created in upper case.
  EXPECT_EQ(readFile(dir / "Sub/MAIL.TXT"),
            "Display article   Subject: lower\r\n\r\nText.\r\n");
  // Wildcard matches are opened in their directory; outputs are derived
  // from the bare names, in the current directory.
  EXPECT_EQ(readFile(dir / "MAIL.TXT"),
            "Display article   Subject: lower\r\n\r\nText.\r\n");
  EXPECT_EQ(readFile(dir / "OTHER.TXT"),
            "Display article   Subject: mixed\r\n\r\nText.\r\n");
  EXPECT_EQ(readFile(dir / "INDEX.LST"),
            "SUB/MAIL.DAT;Display article;;;lower;   1\r\n"
            "MAIL.DAT;Display article;;;lower;   1\r\n"
            "OTHER.DAT;Display article;;;mixed;   1\r\n");
  EXPECT_EQ(readFile(dir / "Sub/mail.dat"), article("lower"));
}

TEST(DiskRun, TheSameFileUnderAnotherNameIsNeverReplaced) {
  TempDirectory dir;
  writeFile(dir / "in.dat", article("keep"));
  std::filesystem::create_hard_link(dir / "in.dat", dir / "link.txt");
  CurrentDirectory here(dir.path());
  DiskHost host;
  for (std::string_view tail :
       {"IN.DAT ./IN.DAT", "IN.DAT LINK.TXT", "IN.DAT in.dat", "./IN.DAT /LIN.DAT"}) {
    EXPECT_EQ(runProgram(host, tail), 1) << tail;  // refused with an error line
    EXPECT_EQ(readFile(dir / "in.dat"), article("keep")) << tail;
  }
}

TEST(DiskRun, TheBinaryConvertsAndTellsAFailureByItsExitStatus) {
  const std::string binary = KESTRON_BINARY;
  TempDirectory dir;
  writeFile(dir / "a.dat", article("a"));
  std::string base = "cd '" + dir.path() + "' && '" + binary + "' ";
  int status = std::system((base + "A.DAT /d > console.txt < /dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(dir / "console.txt"),
            "KESTRON Version 3.6\r\n\r\n"
            "Display article;  input file = A.DAT   output file = A.TXT\r\n"
            "Last updated: 01/01/96\r\n");
  EXPECT_EQ(readFile(dir / "A.TXT"),
            "Display article   Subject: a\r\n   01/01/96   12:00:00\r\n\r\nText.\r\n");
  // An error line ends with status 1; a file skipped at the question is no
  // failure (the question reads "no" at the end of input); the help screen
  // ends with 0.
  status = std::system((base + "MISSING.DAT > console.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  status = std::system((base + "A.DAT B.TXT /A > console.txt < /dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists(dir / "B.TXT"));
  status = std::system((base + "A.DAT C.TXT /A > console.txt <<'EOF'\ny\nEOF").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(exists(dir / "C.TXT"));
  status = std::system((base + "/? > console.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
  status = std::system((base + "> console.txt").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// "*.*" run twice in one folder: the second run does not take the text
// file the first wrote for an input, and converts as the first did; a
// text file no match writes is refused by its name.
TEST(DiskRun, StarDotStarAgainTakesNoTextFileOfTheRunForAnInput) {
  const std::string binary = KESTRON_BINARY;
  TempDirectory dir;
  std::filesystem::create_directory(dir / "in");
  writeFile(dir / "in/a.dat", article("a"));
  writeFile(dir / "in/notes.txt", "notes\r\n");
  std::string command =
      "cd '" + dir.path() + "/in' && '" + binary + "' '*.*' > ../console.txt < /dev/null";
  for (int run = 1; run <= 2; ++run) {
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << run;
    EXPECT_EQ(readFile(dir / "console.txt"), kStarDotStarConsole) << run;
    EXPECT_EQ(readFile(dir / "in/A.TXT"), articleDocument("a"));
    EXPECT_EQ(readFile(dir / "in/notes.txt"), "notes\r\n");
  }
}

TEST(DiskRun, HelpAndVersionFlagsExitWithZero) {
  const std::string binary = KESTRON_BINARY;
  TempDirectory dir;
  struct Case {
    std::string arguments;
    std::string console;
  };
  const Case cases[] = {
      {"--help", std::string(kBanner) + kHelpScreen},
      {"--HELP", std::string(kBanner) + kHelpScreen},
      {"--version", "KESTRON Version 3.6\r\n"},
      {"--Version", "KESTRON Version 3.6\r\n"},
  };
  for (const Case& c : cases) {
    int status = std::system(("cd '" + dir.path() + "' && '" + binary + "' " +
                              c.arguments + " > console.txt < /dev/null")
                                 .c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.arguments;
    EXPECT_EQ(readFile(dir / "console.txt"), c.console) << c.arguments;
  }
}

}  // namespace
}  // namespace kestron::testing
