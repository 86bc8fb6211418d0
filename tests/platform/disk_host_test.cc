#include "platform/posix/disk_host.h"
#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <sys/wait.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "standard_streams.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using testing::CurrentDirectory;
using testing::exists;
using testing::makeDirectory;
using testing::readFile;
using testing::StandardInputFrom;
using testing::TempDirectory;
using testing::writeFile;

class DiskHostTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps googletest from running the test body, so no test builds names
  // from an empty path.
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }

  // Everything `input` holds, read with one positioned read.
  static std::string readAll(InputFile& input) {
    std::string bytes(static_cast<size_t>(input.size()), '\0');
    int64_t n = input.readAt(0, reinterpret_cast<uint8_t*>(bytes.data()), input.size());
    bytes.resize(static_cast<size_t>(n));
    return bytes;
  }

  // Members are destroyed in reverse order, so the host goes first and its directory after it.
  TempDirectory dir;
  DiskHost host;
};

// --- Input files ----------------------------------------------------------

TEST_F(DiskHostTest, OpensAnInputWhateverTheCaseOfItsName) {
  makeDirectory(dir / "Mail");
  writeFile(dir / "Mail/thread.dat", "VIS\x03rest");
  auto input = host.openInput(dir / "MAIL\\THREAD.DAT");
  ASSERT_NE(input, nullptr);
  // Three letters, the byte 0x03 and four letters make 8. The hex escape ends before the "r",
  // which is no hex digit.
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
  // pread itself fails with EINVAL for a negative offset, yet the input must answer 0, as it does
  // at and behind the end.
  EXPECT_EQ(input->readAt(-1, buffer, 4), 0);
  EXPECT_EQ(input->readAt(0, buffer, 0), 0);
  // Reads are positioned: an earlier read does not move a later one.
  EXPECT_EQ(input->readAt(0, buffer, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "01");
}

TEST_F(DiskHostTest, ReadsALargeFileWhole) {
  std::string content;
  // The letters repeat after 26 bytes. A block of a power of two is no multiple of 26, so one that
  // is lost, doubled or misplaced changes the content seen.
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
  // The file has 8 bytes from here on, but the input goes on with its 3: a read of 8 at offset 0
  // gives 3, and one at offset 3 gives 0 although the file has a "d" there now.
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
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test.
  ASSERT_EQ(::mkfifo((dir / "pipe.dat").c_str(), 0600), 0);
  writeFile(dir / "real.dat", "x");
  // A relative link target is resolved from the directory the link is in, so this works whatever
  // the current directory is.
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
  // dup gave the lowest free number. Closing it frees that number again, so the next descriptor
  // that is opened and kept should get it.
  ASSERT_GE(expected, 0);
  ::close(expected);
  auto input = host.openInput(dir / "IN.DAT");
  ASSERT_NE(input, nullptr);
  struct stat fileInfo, descriptorInfo;
  ASSERT_EQ(::stat((dir / "in.dat").c_str(), &fileInfo), 0);
  // The inode number shows whether the guess was right. If it was not, the dup2 below would
  // replace a descriptor that belongs to something else, so the test is skipped instead.
  if (::fstat(expected, &descriptorInfo) != 0 ||
      descriptorInfo.st_ino != fileInfo.st_ino) {
    GTEST_SKIP() << "the input did not get the lowest free descriptor";
  }
  int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  // dup2 closes the file behind the number and puts the directory there in one step. The input
  // notices nothing and keeps using the number.
  ASSERT_EQ(::dup2(directory, expected), expected);
  ::close(directory);
  uint8_t buffer[4];
  // The input still has the size 10 from its opening, so offset 0 lies before the end and needs a
  // real pread, which fails. Offset 10 is answered from the size alone.
  EXPECT_EQ(input->readAt(0, buffer, 4), InputFile::kReadError);
  EXPECT_EQ(input->readAt(10, buffer, 4), 0);  // the end needs no read
}

TEST(PosixFiles, ReadErrorsBeforeTheFirstByteAreErrors) {
  TempDirectory dir;
  uint8_t buffer[4];
  // Descriptor -1 fails with EBADF, the directory below with EISDIR. Neither delivers a byte, so
  // the result must be the error and not a count of 0, which means the end.
  EXPECT_EQ(readFullyAt(-1, 0, buffer, 4), InputFile::kReadError);
  int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(readFullyAt(directory, 0, buffer, 4), InputFile::kReadError);
  ::close(directory);
  writeFile(dir / "f", "abc");
  int file = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(file, 0);
  // Only "bc" follows offset 1, so reaching the end after two bytes gives the short count 2.
  EXPECT_EQ(readFullyAt(file, 1, buffer, 4), 2);
  EXPECT_EQ(readFullyAt(file, 3, buffer, 4), 0);
  ::close(file);
}

// --- Created files ---------------------------------------------------------

TEST_F(DiskHostTest, ANewFileIsCreatedUnderItsTypedNameInTheFoundDirectory) {
  // The directory part matches "Out" and takes that spelling. RESULT.TXT matches nothing, so it
  // keeps the spelling typed.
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
  // The old text is longer than the new one, so a file overwritten in place without being cut
  // would show the rest of it.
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
  // Closing alone has to put the empty document in the old one's place, even though no write came
  // before it.
  EXPECT_TRUE(output->close());
  EXPECT_TRUE(exists(dir / "doc.txt"));
  EXPECT_EQ(readFile(dir / "doc.txt"), "");
}

TEST_F(DiskHostTest, ALargeWriteArrivesWhole) {
  std::string content(3 * 1024 * 1024, 'z');
  // A NUL inside the text shows that its length, not a terminator, decides how much is written.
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
  // POSIX file systems allow "*" and "?" in names, so the refusal has to come from the host.
  // findFiles takes both as wildcards.
  EXPECT_EQ(host.createFile(dir / "OUT*.TXT"), nullptr);
  EXPECT_EQ(host.createFile(dir / "OUT?.TXT"), nullptr);
  EXPECT_EQ(host.createFile(""), nullptr);
  EXPECT_EQ(host.appendFile(dir / "NODIR/INDEX.LST"), nullptr);
  EXPECT_EQ(host.appendFile(dir / "FOLDER"), nullptr);
  EXPECT_FALSE(exists(dir / "NODIR"));
  EXPECT_FALSE(exists(dir / "OUT*.TXT"));
}

// A name that cannot be resolved is refused with the system's reason, for
// a document and the index alike, and nothing that stands there is
// replaced.
TEST_F(DiskHostTest, NamesThatCannotBeResolvedAreRefusedWithTheReason) {
  ASSERT_EQ(::symlink("LOOP.TXT", (dir / "LOOP.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("B.TXT", (dir / "A.TXT").c_str()), 0);
  ASSERT_EQ(::symlink("A.TXT", (dir / "B.TXT").c_str()), 0);
  writeFile(dir / "FILE", "a file");
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "LOOP.TXT", "Too many levels of symbolic links"},
      {dir / "A.TXT", "Too many levels of symbolic links"},
      {dir / "FILE/OUT.TXT", "Not a directory"},
      {dir / (std::string(300, 'N') + ".TXT"), "File name too long"},
  };
  for (const Case& c : cases) {
    Opened<OutputFile> document = host.createFile(c.name);
    EXPECT_FALSE(document) << c.name;
    EXPECT_EQ(document.reason, c.reason) << c.name;
    Opened<AppendedFile> index = host.appendFile(c.name);
    EXPECT_FALSE(index) << c.name;
    EXPECT_EQ(index.reason, c.reason) << c.name;
  }
  struct stat info;
  ASSERT_EQ(::lstat((dir / "LOOP.TXT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::lstat((dir / "A.TXT").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(readFile(dir / "FILE"), "a file");
}

// --- Temporary files ------------------------------------------------------

// Until it is closed a document has no name in its directory; closed, it
// takes its target's name, new or replaced.
TEST_F(DiskHostTest, ADocumentHasNoNameUntilItIsClosed) {
  int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on this file system";
  ::close(probe);
  writeFile(dir / "OUT.TXT", "old");
  for (const char* name : {"OUT.TXT", "NEW.TXT"}) {
    std::vector<std::string> before = testing::listNames(dir.path());
    Opened<OutputFile> document = host.createFile(dir / name);
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->write("new text"));
    EXPECT_EQ(testing::listNames(dir.path()), before) << name;
    ASSERT_TRUE(document->finish());
    EXPECT_EQ(testing::listNames(dir.path()), before) << name;
    ASSERT_TRUE(document->close());
    EXPECT_EQ(readFile(dir / name), "new text");
  }
  EXPECT_EQ(testing::listNames(dir.path()),
            (std::vector<std::string>{"NEW.TXT", "OUT.TXT"}));
  // Given up after finishing, the file leaves nothing.
  Opened<OutputFile> dropped = host.createFile(dir / "OUT.TXT");
  ASSERT_TRUE(dropped);
  ASSERT_TRUE(dropped->write("dropped"));
  ASSERT_TRUE(dropped->finish());
  dropped->discard();
  EXPECT_EQ(testing::listNames(dir.path()),
            (std::vector<std::string>{"NEW.TXT", "OUT.TXT"}));
  EXPECT_EQ(readFile(dir / "OUT.TXT"), "new text");
}

TEST(TemporaryNames, OnlyThisProgramsHiddenNamesTellTheirMaker) {
  struct Case {
    const char* name;
    const char* host;  // null when the name is not one of ours
    int64_t process;
  };
  const Case cases[] = {
      {".kestron-box-12-0", "box", 12},
      {".kestron-my-host.lan-4711-33", "my-host.lan", 4711},
      {".kestron-12-0", nullptr, 0},  // no host
      {".kestron-box-12-", nullptr, 0},
      {".kestron-box--0", nullptr, 0},
      {".kestron-box-1x-0", nullptr, 0},
      {".kestron-box-12-0.txt", nullptr, 0},
      {"kestron-box-12-0", nullptr, 0},
      {".kestron-", nullptr, 0},
      {".kestronbox-12-0", nullptr, 0},
  };
  for (const Case& c : cases) {
    std::optional<TemporaryMaker> maker = temporaryMaker(c.name);
    if (c.host == nullptr) {
      EXPECT_FALSE(maker) << c.name;
      continue;
    }
    ASSERT_TRUE(maker) << c.name;
    EXPECT_EQ(maker->host, c.host) << c.name;
    EXPECT_EQ(maker->process, c.process) << c.name;
  }
}

// A process number that no process has: a child that has ended.
pid_t endedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// The first document written into a directory removes the hidden files
// that ended processes of this host left there, and nothing else.
TEST_F(DiskHostTest, TheFirstDocumentInADirectoryRemovesStaleTemporaryFiles) {
  TemporaryNames own = temporaryNamesOfThisProcess();
  const std::string ended = std::to_string(endedProcess());
  const std::string stale = ".kestron-" + own.host + "-" + ended + "-3";
  const std::vector<std::string> kept = {
      ".kestron-" + own.host + "-1-0",                                   // a live process
      ".kestron-" + own.host + "-" + std::to_string(::getpid()) + "-9",  // this one
      ".kestron-other" + own.host + "-" + ended + "-3",                  // another host
      ".kestron-" + own.host + "-" + ended + "-3.bak",                   // not our naming
      ".kestron-" + own.host + "-" + ended,
      "kestron-" + own.host + "-" + ended + "-3",
  };
  makeDirectory(dir / "out");
  writeFile(dir / ("out/" + stale), "left by a killed run");
  for (const std::string& name : kept) writeFile(dir / ("out/" + name), "kept");
  // A name of our making that is no regular file, or has a second link.
  const std::string linked = ".kestron-" + own.host + "-" + ended + "-4";
  const std::string symbolic = ".kestron-" + own.host + "-" + ended + "-5";
  const std::string directory = ".kestron-" + own.host + "-" + ended + "-6";
  writeFile(dir / "elsewhere", "linked");
  ASSERT_EQ(::link((dir / "elsewhere").c_str(), (dir / ("out/" + linked)).c_str()), 0);
  ASSERT_EQ(::symlink("../elsewhere", (dir / ("out/" + symbolic)).c_str()), 0);
  makeDirectory(dir / ("out/" + directory));

  Opened<OutputFile> document = host.createFile(dir / "OUT/A.TXT");
  ASSERT_TRUE(document);
  EXPECT_FALSE(exists(dir / ("out/" + stale)));
  for (const std::string& name : kept) EXPECT_TRUE(exists(dir / ("out/" + name))) << name;
  for (const std::string& name : {linked, symbolic, directory}) {
    struct stat info;
    EXPECT_EQ(::lstat((dir / ("out/" + name)).c_str(), &info), 0) << name;
  }
  EXPECT_TRUE(document->close());
  // The directory is looked at once per run.
  writeFile(dir / ("out/" + stale), "left again");
  Opened<OutputFile> second = host.createFile(dir / "OUT/B.TXT");
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->close());
  EXPECT_TRUE(exists(dir / ("out/" + stale)));
}

TEST_F(DiskHostTest, AFailedWriteMakesCloseReportFailure) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // /dev/full can be opened, but a write to it fails with ENOSPC, so the error comes only after
  // createFile has succeeded.
  auto output = host.createFile("/DEV/FULL");  // found ignoring case
  ASSERT_NE(output, nullptr);
  EXPECT_FALSE(output->write("cannot be stored"));
  // close reports the earlier failure again, so a caller that looks only at its result still
  // learns that the document is incomplete.
  EXPECT_FALSE(output->close());
}

// --- Appended files --------------------------------------------------------

// Creating, keeping or cutting, and writing at the end are promises of
// every host: see host_contract_test.cc.

// --- Same file -------------------------------------------------------------

TEST_F(DiskHostTest, SameFileComparesTheFilesNotTheNames) {
  writeFile(dir / "in.dat", "x");
  writeFile(dir / "other.dat", "x");
  // A hard link gives one file two unrelated names, which no comparison of names could find out.
  ASSERT_EQ(::link((dir / "in.dat").c_str(), (dir / "copy.dat").c_str()), 0);
  makeDirectory(dir / "Sub");
  // Most names below are relative and are looked up from the current directory, so it has to be
  // the scratch directory.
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
  // A missing file is not even the same as itself, because there is no file to compare.
  EXPECT_FALSE(host.sameFile("MISSING.DAT", "MISSING.DAT"));
  EXPECT_FALSE(host.sameFile("", ""));
}

// --- Directory search -------------------------------------------------------

class DiskHostSearchTest : public DiskHostTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so its check of the directory has to be called here.
    DiskHostTest::SetUp();
    writeFile(dir / "b.dat", "x");
    writeFile(dir / "A.DAT", "x");
    writeFile(dir / "c.Dat", "x");
    writeFile(dir / "ab.dat", "x");
    // Both spellings become DUP.DAT in upper case, and the search must give that name once.
    writeFile(dir / "Dup.dat", "x");
    writeFile(dir / "DUP.DAT", "x");
    writeFile(dir / ".hidden.dat", "x");
    writeFile(dir / "notes.txt", "x");
    writeFile(dir / "readonly.dat", "x");
    ::chmod((dir / "readonly.dat").c_str(), 0444);
    // The directory, the pipe and the dead link match "*.DAT" by name but are not regular files,
    // so they are left out. link.dat leads to a regular file and is listed.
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
       {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT", "READONLY.DAT"}},
      {"*.dat",
       {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT", "READONLY.DAT"}},
      {"?.DAT", {"A.DAT", "B.DAT", "C.DAT"}},
      {"??.DAT", {"AB.DAT"}},
      {"A*", {"A.DAT", "AB.DAT"}},
      {"*",
       {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LINK.DAT", "NOTES.TXT",
        "READONLY.DAT"}},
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

std::vector<std::optional<std::string>> answerLines(const std::string& input, int calls) {
  StandardInputFrom redirect(input);
  EXPECT_TRUE(redirect.ok());
  DiskHost host;
  std::vector<std::optional<std::string>> lines;
  for (int i = 0; i < calls; ++i) lines.push_back(host.readAnswerLine());
  return lines;
}

using Lines = std::vector<std::optional<std::string>>;

TEST(DiskHostAnswer, ReadsLinesWithoutTheirLineEnds) {
  // Only the LF, with one CR directly before it, is taken off. The last line needs no line end,
  // and the sixth call finds the end.
  EXPECT_EQ(answerLines("y\r\nn\n\r\n\nlast", 6),
            (Lines{"y", "n", "", "", "last", std::nullopt}));
  // A CR inside a line stays. Of "\r\r\n" the first CR stays too, and so does the CR of "end\r",
  // as no LF follows it.
  EXPECT_EQ(answerLines("a\rb\n\r\r\nend\r", 4),
            (Lines{"a\rb", "\r", "end\r", std::nullopt}));
  EXPECT_EQ(answerLines(" N \r\n", 3), (Lines{" N ", std::nullopt, std::nullopt}));
}

TEST(DiskHostAnswer, EndOfInputGivesNoLine) {
  EXPECT_EQ(answerLines("", 2), (Lines{std::nullopt, std::nullopt}));
  // A lone LF is one empty line. The string "" has to be told apart from no line at all.
  EXPECT_EQ(answerLines("\n", 2), (Lines{"", std::nullopt}));
}

TEST(DiskHostAnswer, LinesLongerThanOneReadArriveWhole) {
  std::string longLine(10000, 'y');
  longLine[4095] = '\r';  // a CR at the edge of the first read is kept
  EXPECT_EQ(answerLines(longLine + "\r\nshort\n" + longLine, 4),
            (Lines{longLine, "short", longLine, std::nullopt}));
  // CR and LF split between two reads.
  std::string edge(4095, 'e');
  EXPECT_EQ(answerLines(edge + "\r\nnext\r\n", 3), (Lines{edge, "next", std::nullopt}));
}

TEST(DiskHostConsole, WritesToStandardOutput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Text still in stdio's buffer would otherwise be flushed into the pipe later and be read as
  // console output.
  std::fflush(stdout);
  int saved = ::dup(STDOUT_FILENO);
  ::dup2(ends[1], STDOUT_FILENO);
  // The results are kept and checked after standard output is back, as a failure message printed
  // before that would go into the pipe.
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
  // The 10 bytes are already in the pipe, so one read gets them. With the write end closed, a
  // console that wrote nothing gives 0 here and does not block.
  ssize_t n = ::read(ends[0], buffer, sizeof buffer);
  ::close(ends[0]);
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(closed);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), "KESTRON\r\nx");
  // Closing the console leaves standard output open.
  EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

// A pseudo-terminal on one standard stream, for as long as it lives; the
// other stream stays where it was.
class TerminalOn {
 public:
  explicit TerminalOn(int fd) : fd_(fd) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    std::fflush(nullptr);
    saved_ = ::dup(fd_);
    ::dup2(slave, fd_);
    ::close(slave);
  }
  ~TerminalOn() {
    if (saved_ >= 0) {
      ::dup2(saved_, fd_);
      ::close(saved_);
    }
    if (master_ >= 0) ::close(master_);
  }
  TerminalOn(const TerminalOn&) = delete;
  TerminalOn& operator=(const TerminalOn&) = delete;
  bool ok() const { return saved_ >= 0; }

 private:
  int fd_;
  int master_ = -1;
  int saved_ = -1;
};

// The locale variables of the environment set for as long as it lives.
class LocaleEnvironment {
 public:
  explicit LocaleEnvironment(std::vector<std::pair<std::string, std::string>> set) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(name);
      if (value != nullptr) saved_.emplace_back(name, value);
      ::unsetenv(name);
    }
    for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~LocaleEnvironment() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  LocaleEnvironment(const LocaleEnvironment&) = delete;
  LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// A terminal shows UTF-8 where the locale the environment names has UTF-8
// as its character set; the locale is read for the host alone, so the
// process's own stays "C".
TEST(DiskHostConsole, ATerminalShowsUtf8WhereTheLocaleSaysSo) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> locale;
    bool utf8;
  };
  const Case cases[] = {
      {{{"LC_ALL", "C.UTF-8"}}, true},
      {{{"LANG", "C.UTF-8"}}, true},
      {{{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}}, false},
      {{{"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", "POSIX"}}, false},
      {{}, false},
      // A name that spells out UTF-8 counts also where the system has not
      // generated that locale: the terminal was set up for it.
      {{{"LC_ALL", "no_SUCH.UTF-8"}}, true},
      {{{"LC_ALL", "no_SUCH.ISO-8859-1"}}, false},
      {{{"LC_ALL", "no_SUCH"}}, false},
  };
  for (const Case& c : cases) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
      LocaleEnvironment environment(c.locale);
      int pipeEnds[2];
      ASSERT_EQ(::pipe(pipeEnds), 0);
      int other = fd == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
      int savedOther = ::dup(other);
      ::dup2(pipeEnds[1], other);
      ConsoleTraits onTerminal, onPipe;
      {
        TerminalOn terminal(fd);
        ASSERT_TRUE(terminal.ok());
        DiskHost host;
        StandardStream stream =
            fd == STDOUT_FILENO ? StandardStream::Output : StandardStream::Error;
        onTerminal = host.consoleTraits(stream);
        onPipe = host.consoleTraits(fd == STDOUT_FILENO ? StandardStream::Error
                                                        : StandardStream::Output);
      }
      ::dup2(savedOther, other);
      ::close(savedOther);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      std::string name = (c.locale.empty() ? "no locale" : c.locale[0].second) +
                         (fd == STDOUT_FILENO ? " on stdout" : " on stderr");
      EXPECT_TRUE(onTerminal.terminal) << name;
      EXPECT_EQ(onTerminal.utf8, c.utf8) << name;
      EXPECT_FALSE(onPipe.terminal) << name;
      EXPECT_FALSE(onPipe.utf8) << name;
    }
  }
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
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

// A process allowed one processor of several is told one, not all.
TEST(DiskHostPlace, TheProcessorsAreThoseThisProcessMayUse) {
  pid_t pid = ::fork();
  if (pid == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<unsigned>(::sched_getcpu()), &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(2);
    ::_exit(DiskHost().processorCount() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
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
