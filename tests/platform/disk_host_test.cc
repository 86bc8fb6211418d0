#include "platform/posix/disk_host.h"
#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <set>
#include <vector>

#include "standard_streams.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using testing::CurrentDirectory;
using testing::StandardInputFrom;
using testing::TempDirectory;
using testing::exists;
using testing::makeDirectory;
using testing::readFile;
using testing::writeFile;

class DiskHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  // Everything `input` holds, read with one positioned read.
  static std::string readAll(InputFile& input) {
    std::string bytes(static_cast<size_t>(input.size()), '\0');
    int64_t n = input.readAt(0, reinterpret_cast<uint8_t*>(bytes.data()),
                             input.size());
    bytes.resize(static_cast<size_t>(n));
    return bytes;
  }

  TempDirectory dir;
  DiskHost host;
};

// --- Input files ----------------------------------------------------------

TEST_F(DiskHostTest, OpensAnInputWhateverTheCaseOfItsName) {
  makeDirectory(dir / "Mail");
  writeFile(dir / "Mail/thread.dat", "VIS\x03rest");
  auto input = host.openInput(dir / "MAIL\\THREAD.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 8);
  EXPECT_EQ(readAll(*input), "VIS\x03rest");
}

TEST_F(DiskHostTest, PositionedReadsStopAtTheEnd) {
  writeFile(dir / "in.dat", "0123456789");
  auto input = host.openInput(dir / "IN.DAT");
  ASSERT_NE(input, nullptr);
  uint8_t buffer[16] = {};
  EXPECT_EQ(input->readAt(3, buffer, 4), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "3456");
  EXPECT_EQ(input->readAt(7, buffer, 16), 3);  // short read at the end
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "789");
  EXPECT_EQ(input->readAt(10, buffer, 4), 0);
  EXPECT_EQ(input->readAt(1000, buffer, 4), 0);
  EXPECT_EQ(input->readAt(-1, buffer, 4), 0);
  EXPECT_EQ(input->readAt(0, buffer, 0), 0);
  // Reads are positioned: an earlier read does not move a later one.
  EXPECT_EQ(input->readAt(0, buffer, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "01");
}

TEST_F(DiskHostTest, ReadsALargeFileWhole) {
  std::string content;
  for (int i = 0; i < 300000; ++i) content += static_cast<char>('a' + i % 26);
  writeFile(dir / "big.dat", content);
  auto input = host.openInput(dir / "BIG.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 300000);
  EXPECT_EQ(readAll(*input), content);
}

TEST_F(DiskHostTest, TheSizeIsTakenWhenTheInputIsOpened) {
  writeFile(dir / "grow.dat", "abc");
  auto input = host.openInput(dir / "GROW.DAT");
  ASSERT_NE(input, nullptr);
  writeFile(dir / "grow.dat", "abcdefgh");
  EXPECT_EQ(input->size(), 3);
  uint8_t buffer[8];
  EXPECT_EQ(input->readAt(0, buffer, 8), 3);
  EXPECT_EQ(input->readAt(3, buffer, 8), 0);
}

TEST_F(DiskHostTest, AnEmptyInputOpensWithSizeZero) {
  writeFile(dir / "empty.dat", "");
  auto input = host.openInput(dir / "EMPTY.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 0);
  uint8_t buffer[4];
  EXPECT_EQ(input->readAt(0, buffer, 4), 0);
}

TEST_F(DiskHostTest, OnlyExistingRegularFilesOpenAsInput) {
  makeDirectory(dir / "folder.dat");
  ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
  writeFile(dir / "real.dat", "x");
  ASSERT_EQ(::symlink("real.dat", (dir / "link.dat").c_str()), 0);

  EXPECT_EQ(host.openInput(dir / "FOLDER.DAT"), nullptr);
  EXPECT_EQ(host.openInput(dir / "PIPE.DAT"), nullptr);  // must not block
  EXPECT_EQ(host.openInput(dir / "MISSING.DAT"), nullptr);
  EXPECT_EQ(host.openInput(dir / "NODIR/REAL.DAT"), nullptr);
  EXPECT_EQ(host.openInput(""), nullptr);
  EXPECT_NE(host.openInput(dir / "LINK.DAT"), nullptr);  // a link to a file
  // Opening never creates anything.
  EXPECT_FALSE(exists(dir / "MISSING.DAT"));
  EXPECT_FALSE(exists(dir / "missing.dat"));
  EXPECT_FALSE(exists(dir / "NODIR"));
}

TEST_F(DiskHostTest, AFailingReadIsAnErrorNotTheEnd) {
  writeFile(dir / "in.dat", "0123456789");
  // The input gets the lowest free descriptor; put a directory behind it
  // once it is open, so that its preads fail (EISDIR).
  int expected = ::dup(STDIN_FILENO);
  ASSERT_GE(expected, 0);
  ::close(expected);
  auto input = host.openInput(dir / "IN.DAT");
  ASSERT_NE(input, nullptr);
  struct stat fileInfo, descriptorInfo;
  ASSERT_EQ(::stat((dir / "in.dat").c_str(), &fileInfo), 0);
  if (::fstat(expected, &descriptorInfo) != 0 ||
      descriptorInfo.st_ino != fileInfo.st_ino) {
    GTEST_SKIP() << "the input did not get the lowest free descriptor";
  }
  int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  ASSERT_EQ(::dup2(directory, expected), expected);
  ::close(directory);
  uint8_t buffer[4];
  EXPECT_EQ(input->readAt(0, buffer, 4), InputFile::kReadError);
  EXPECT_EQ(input->readAt(10, buffer, 4), 0);  // the end needs no read
}

TEST(PosixFiles, ReadErrorsBeforeTheFirstByteAreErrors) {
  TempDirectory dir;
  uint8_t buffer[4];
  EXPECT_EQ(readFullyAt(-1, 0, buffer, 4), InputFile::kReadError);
  int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(readFullyAt(directory, 0, buffer, 4), InputFile::kReadError);
  ::close(directory);
  writeFile(dir / "f", "abc");
  int file = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  EXPECT_EQ(readFullyAt(file, 1, buffer, 4), 2);
  EXPECT_EQ(readFullyAt(file, 3, buffer, 4), 0);
  ::close(file);
}

// --- Created files ---------------------------------------------------------

TEST_F(DiskHostTest, ANewFileIsCreatedUnderItsTypedNameInTheFoundDirectory) {
  makeDirectory(dir / "Out");
  auto output = host.createFile(dir / "OUT\\RESULT.TXT");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->write("line 1\r\n"));
  EXPECT_TRUE(output->write("line 2\r\n"));
  EXPECT_TRUE(output->close());
  EXPECT_EQ(readFile(dir / "Out/RESULT.TXT"), "line 1\r\nline 2\r\n");
  EXPECT_FALSE(exists(dir / "OUT"));
}

TEST_F(DiskHostTest, CreatingReplacesTheFileThatMatchesIgnoringCase) {
  writeFile(dir / "result.txt", "old content that is longer than the new");
  auto output = host.createFile(dir / "RESULT.TXT");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->write("new"));
  EXPECT_TRUE(output->close());
  EXPECT_EQ(readFile(dir / "result.txt"), "new");
  EXPECT_FALSE(exists(dir / "RESULT.TXT"));
}

TEST_F(DiskHostTest, CreatingWithoutWritingLeavesAnEmptyFile) {
  writeFile(dir / "doc.txt", "old");
  auto output = host.createFile(dir / "DOC.TXT");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->close());
  EXPECT_TRUE(exists(dir / "doc.txt"));
  EXPECT_EQ(readFile(dir / "doc.txt"), "");
}

TEST_F(DiskHostTest, ALargeWriteArrivesWhole) {
  std::string content(3 * 1024 * 1024, 'z');
  content[12345] = '\0';
  auto output = host.createFile(dir / "BIG.TXT");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->write(content));
  EXPECT_TRUE(output->close());
  EXPECT_EQ(readFile(dir / "BIG.TXT"), content);
}

TEST_F(DiskHostTest, FilesThatCannotBeCreatedGiveNull) {
  makeDirectory(dir / "folder");
  EXPECT_EQ(host.createFile(dir / "NODIR/OUT.TXT"), nullptr);
  EXPECT_EQ(host.createFile(dir / "FOLDER"), nullptr);
  EXPECT_EQ(host.createFile(dir / "OUT*.TXT"), nullptr);
  EXPECT_EQ(host.createFile(dir / "OUT?.TXT"), nullptr);
  EXPECT_EQ(host.createFile(""), nullptr);
  EXPECT_EQ(host.appendFile(dir / "NODIR/INDEX.LST"), nullptr);
  EXPECT_EQ(host.appendFile(dir / "FOLDER"), nullptr);
  EXPECT_FALSE(exists(dir / "NODIR"));
  EXPECT_FALSE(exists(dir / "OUT*.TXT"));
}

TEST_F(DiskHostTest, AFailedWriteMakesCloseReportFailure) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto output = host.createFile("/DEV/FULL");  // found ignoring case
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->write("cannot be stored"));
  EXPECT_FALSE(output->close());
}

// --- Appended files --------------------------------------------------------

// Creating, keeping or cutting, and writing at the end are promises of
// every host: see host_contract_test.cc.

// --- Same file -------------------------------------------------------------

TEST_F(DiskHostTest, SameFileComparesTheFilesNotTheNames) {
  writeFile(dir / "in.dat", "x");
  writeFile(dir / "other.dat", "x");
  ASSERT_EQ(::link((dir / "in.dat").c_str(), (dir / "copy.dat").c_str()), 0);
  makeDirectory(dir / "Sub");
  CurrentDirectory here(dir.path());

  EXPECT_TRUE(host.sameFile("IN.DAT", "IN.DAT"));
  EXPECT_TRUE(host.sameFile("IN.DAT", "./IN.DAT"));
  EXPECT_TRUE(host.sameFile("IN.DAT", ".\\IN.DAT"));
  EXPECT_TRUE(host.sameFile("IN.DAT", "in.dat"));
  EXPECT_TRUE(host.sameFile("IN.DAT", "SUB\\..\\IN.DAT"));
  EXPECT_TRUE(host.sameFile("IN.DAT", dir / "IN.DAT"));
  EXPECT_TRUE(host.sameFile("IN.DAT", "COPY.DAT"));  // a hard link
  EXPECT_FALSE(host.sameFile("IN.DAT", "OTHER.DAT"));
  EXPECT_FALSE(host.sameFile("IN.DAT", "MISSING.DAT"));
  EXPECT_FALSE(host.sameFile("MISSING.DAT", "MISSING.DAT"));
  EXPECT_FALSE(host.sameFile("", ""));
}

// --- Directory search -------------------------------------------------------

class DiskHostSearchTest : public DiskHostTest {
 protected:
  void SetUp() override {
    DiskHostTest::SetUp();
    writeFile(dir / "b.dat", "x");
    writeFile(dir / "A.DAT", "x");
    writeFile(dir / "c.Dat", "x");
    writeFile(dir / "ab.dat", "x");
    writeFile(dir / "Dup.dat", "x");
    writeFile(dir / "DUP.DAT", "x");
    writeFile(dir / ".hidden.dat", "x");
    writeFile(dir / "notes.txt", "x");
    writeFile(dir / "readonly.dat", "x");
    ::chmod((dir / "readonly.dat").c_str(), 0444);
    makeDirectory(dir / "folder.dat");
    ::mkfifo((dir / "pipe.dat").c_str(), 0600);
    ::symlink("b.dat", (dir / "link.dat").c_str());
    ::symlink("nowhere", (dir / "dead.dat").c_str());
    makeDirectory(dir / "Sub");
    writeFile(dir / "Sub/z.dat", "x");
    writeFile(dir / "Sub/y.txt", "x");
    makeDirectory(dir / "Sub/inner.dat");
    writeFile(dir / "Sub/inner.dat/w.dat", "x");
  }
  using Names = std::vector<std::string>;
};

TEST_F(DiskHostSearchTest, FindsRegularVisibleFilesUpperCasedAndSorted) {
  struct Case {
    const char* pattern;  // relative to the scratch directory
    Names expected;
  };
  const Case cases[] = {
      {"*.DAT",
       {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT",
        "READONLY.DAT"}},
      {"*.dat",
       {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT",
        "READONLY.DAT"}},
      {"?.DAT", {"A.DAT", "B.DAT", "C.DAT"}},
      {"??.DAT", {"AB.DAT"}},
      {"A*", {"A.DAT", "AB.DAT"}},
      {"*", {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT",
             "NOTES.TXT", "READONLY.DAT"}},
      {"NOTES.TXT", {"NOTES.TXT"}},
      {"SUB/*", {"Y.TXT", "Z.DAT"}},
      {"SUB\\*.DAT", {"Z.DAT"}},
      {"sub/../*.TXT", {"NOTES.TXT"}},
      {"*.XYZ", {}},
      {"NODIR/*.DAT", {}},
      {"NOTES.TXT/*", {}},
      {"SUB/", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host.findFiles(dir / c.pattern), c.expected) << c.pattern;
  }
}

TEST_F(DiskHostSearchTest, APatternWithoutDirectorySearchesTheCurrentOne) {
  CurrentDirectory here(dir / "Sub");
  EXPECT_EQ(host.findFiles("*.*"), (Names{"Y.TXT", "Z.DAT"}));
  EXPECT_EQ(host.findFiles("..\\?.DAT"), (Names{"A.DAT", "B.DAT", "C.DAT"}));
  EXPECT_EQ(host.findFiles(".\\INNER.DAT\\*"), (Names{"W.DAT"}));
}

// --- Console and answer lines ----------------------------------------------

std::vector<std::optional<std::string>> answerLines(const std::string& input,
                                                    int calls) {
  StandardInputFrom redirect(input);
  EXPECT_TRUE(redirect.ok());
  DiskHost host;
  std::vector<std::optional<std::string>> lines;
  for (int i = 0; i < calls; ++i) lines.push_back(host.readAnswerLine());
  return lines;
}

using Lines = std::vector<std::optional<std::string>>;

TEST(DiskHostAnswer, ReadsLinesWithoutTheirLineEnds) {
  EXPECT_EQ(answerLines("y\r\nn\n\r\n\nlast", 6),
            (Lines{"y", "n", "", "", "last", std::nullopt}));
  EXPECT_EQ(answerLines("a\rb\n\r\r\nend\r", 4),
            (Lines{"a\rb", "\r", "end\r", std::nullopt}));
  EXPECT_EQ(answerLines(" N \r\n", 3), (Lines{" N ", std::nullopt, std::nullopt}));
}

TEST(DiskHostAnswer, EndOfInputGivesNoLine) {
  EXPECT_EQ(answerLines("", 2), (Lines{std::nullopt, std::nullopt}));
  EXPECT_EQ(answerLines("\n", 2), (Lines{"", std::nullopt}));
}

TEST(DiskHostAnswer, LinesLongerThanOneReadArriveWhole) {
  std::string longLine(10000, 'y');
  longLine[4095] = '\r';  // a CR at the edge of the first read is kept
  EXPECT_EQ(answerLines(longLine + "\r\nshort\n" + longLine, 4),
            (Lines{longLine, "short", longLine, std::nullopt}));
  // CR and LF split between two reads.
  std::string edge(4095, 'e');
  EXPECT_EQ(answerLines(edge + "\r\nnext\r\n", 3),
            (Lines{edge, "next", std::nullopt}));
}

TEST(DiskHostConsole, WritesToStandardOutput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  bool wrote;
  bool closed;
  {
    DiskHost host;
    wrote = host.console().write("KESTRON\r\n") && host.console().write("x");
    closed = host.console().close();
  }
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(ends[1]);
  char buffer[64];
  ssize_t n = ::read(ends[0], buffer, sizeof buffer);
  ::close(ends[0]);
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(closed);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "KESTRON\r\nx");
  // Closing the console leaves standard output open.
  EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

// Two names lead to one place when one is a link to the other or passes
// through a link to its directory; a name not there yet has its place too.
TEST(DiskHostPlace, NamesThatLeadToOneFileHaveOnePlace) {
  testing::TempDirectory dir;
  testing::makeDirectory(dir / "sub");
  testing::writeFile(dir / "sub/a.txt", "x");
  ASSERT_EQ(::symlink("sub", (dir / "via").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", (dir / "sub/link.txt").c_str()), 0);
  DiskHost host;
  auto place = [&](const std::string& name) {
    NameLook look = host.lookAt(dir / name);
    return host.placeOf(look);
  };
  EXPECT_FALSE(place("sub/a.txt").empty());
  EXPECT_EQ(place("SUB/A.TXT"), place("sub/a.txt"));
  EXPECT_EQ(place("via/a.txt"), place("sub/a.txt"));
  EXPECT_EQ(place("sub/link.txt"), place("sub/a.txt"));
  EXPECT_EQ(place("via/NEW.TXT"), place("sub/NEW.TXT"));
  EXPECT_NE(place("sub/NEW.TXT"), place("sub/a.txt"));
  EXPECT_NE(place("a.txt"), place("sub/a.txt"));
}

TEST(DiskHostPlace, TheProcessorsAreThoseThisProcessMayUse) {
  DiskHost host;
  EXPECT_GE(host.processorCount(), 1);
}

// One slot per temporary file that exists at a time: a run with many
// jobs has that many, and a full table refuses rather than forgets one.
TEST(InterruptSlots, HoldOneNamePerTemporaryFile) {
  std::vector<int> slots;
  for (int i = 0; i < kTemporarySlots; ++i) {
    slots.push_back(rememberTemporary("/tmp/kestron-slot-" + std::to_string(i)));
    EXPECT_GE(slots.back(), 0);
  }
  EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), slots.size());
  EXPECT_EQ(rememberTemporary("/tmp/one-too-many"), -1);
  forgetTemporary(slots[5]);
  EXPECT_EQ(rememberTemporary("/tmp/again"), slots[5]);
  for (int slot : slots) forgetTemporary(slot);
  EXPECT_EQ(rememberTemporary(std::string(PATH_MAX, 'x')), -1);
}

// A shell's ">>" makes standard output a file, which may be the input or
// the index: the look at it knows it as that file.
TEST_F(DiskHostTest, StandardOutputRedirectedToAFileIsThatFile) {
  writeFile(dir / "a.dat", "x");
  writeFile(dir / "b.dat", "y");
  int file = ::open((dir / "a.dat").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(file, 0);
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(file, STDOUT_FILENO);
  ::close(file);
  NameLook output = host.lookAtStandardOutput();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  NameLook a = host.lookAt(dir / "A.DAT");
  NameLook b = host.lookAt(dir / "B.DAT");
  EXPECT_TRUE(host.sameLooked(output, a));
  EXPECT_TRUE(host.sameLooked(a, output));
  EXPECT_FALSE(host.sameLooked(output, b));
}

}  // namespace
}  // namespace kestron
