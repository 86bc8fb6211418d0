#include "platform/memory_host.h"

#include <gtest/gtest.h>

namespace kestron {
namespace {

std::string readAll(InputFile& input) {
  std::string bytes(static_cast<size_t>(input.size()), '\0');
  int64_t n = input.readAt(0, reinterpret_cast<uint8_t*>(bytes.data()), input.size());
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

TEST(MemoryHost, NamesAreNormalised) {
  EXPECT_EQ(MemoryHost::normalise("IN.DAT"), "IN.DAT");
  EXPECT_EQ(MemoryHost::normalise(".\\IN.DAT"), "IN.DAT");
  EXPECT_EQ(MemoryHost::normalise("SUB\\.\\IN.DAT"), "SUB/IN.DAT");
  EXPECT_EQ(MemoryHost::normalise("SUB//IN.DAT"), "SUB/IN.DAT");
  EXPECT_EQ(MemoryHost::normalise("\\SUB\\IN.DAT"), "/SUB/IN.DAT");
  EXPECT_EQ(MemoryHost::normalise("..\\IN.DAT"), "../IN.DAT");
  // ".." removes the component before it, so SUB disappears.
  EXPECT_EQ(MemoryHost::normalise("SUB\\..\\IN.DAT"), "IN.DAT");
  // The first two ".." cancel B and A; the third has nothing left to cancel and stays in front.
  EXPECT_EQ(MemoryHost::normalise("A/B/../../../IN.DAT"), "../IN.DAT");
  // Above the root there is nothing to climb to, so here the ".." is dropped instead of kept.
  EXPECT_EQ(MemoryHost::normalise("\\..\\IN.DAT"), "/IN.DAT");
}

TEST(MemoryHost, InputsAreSnapshotsWithPositionedReads) {
  MemoryHost host;
  host.addFile("IN.DAT", "0123456789");
  auto input = host.openInput(".\\IN.DAT");
  ASSERT_NE(input, nullptr);
  // The open input must go on showing its ten bytes although the file now holds seven others.
  host.addFile("IN.DAT", "changed");
  EXPECT_EQ(input->size(), 10);
  uint8_t buffer[8];
  // Only bytes 8 and 9 are left, so a request for eight returns two.
  EXPECT_EQ(input->readAt(8, buffer, 8), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_EQ(input->readAt(10, buffer, 8), 0);
  // A negative offset reads nothing, just like one at the end; it is not reported as an error.
  EXPECT_EQ(input->readAt(-1, buffer, 8), 0);
  EXPECT_EQ(host.openInput("MISSING.DAT"), nullptr);
  EXPECT_FALSE(host.hasFile("MISSING.DAT"));
}

TEST(MemoryHost, CreatedFilesReplaceAndAppendedFilesKeepOrCut) {
  MemoryHost host;
  host.addFile("OUT.TXT", "old content");
  auto created = host.createFile("OUT.TXT");
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->write("new"));
  EXPECT_TRUE(created->close());
  EXPECT_EQ(host.file("OUT.TXT"), "new");

  host.addFile("INDEX.LST", "one\r\n\x1A");
  auto appended = host.appendFile("INDEX.LST");
  ASSERT_NE(appended, nullptr);
  EXPECT_TRUE(appended->truncate(5));
  EXPECT_TRUE(appended->append("two\r\n"));
  EXPECT_EQ(host.file("INDEX.LST"), "one\r\ntwo\r\n");

  auto whole = host.appendFile("INDEX.LST");
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->append("three\r\n"));
  EXPECT_EQ(host.file("INDEX.LST"), "one\r\ntwo\r\nthree\r\n");

  // A missing file is created by the first lock.
  auto fresh = host.appendFile("NEW.LST");
  ASSERT_NE(fresh, nullptr);
  EXPECT_FALSE(host.hasFile("NEW.LST"));
  EXPECT_TRUE(fresh->lock());
  EXPECT_TRUE(host.hasFile("NEW.LST"));
  EXPECT_EQ(host.file("NEW.LST"), "");
}

TEST(MemoryHost, UnwritableAndWildcardNamesAreRefused) {
  MemoryHost host;
  // The entry uses the normalised spelling, so it also refuses the same name typed with a
  // backslash.
  host.unwritable.insert("NODIR/OUT.TXT");
  EXPECT_EQ(host.createFile("NODIR\\OUT.TXT"), nullptr);
  EXPECT_EQ(host.appendFile("NODIR/OUT.TXT"), nullptr);
  EXPECT_EQ(host.createFile("OUT*.TXT"), nullptr);
  EXPECT_EQ(host.createFile(""), nullptr);
  EXPECT_TRUE(host.files.empty());
}

TEST(MemoryHost, SameFileNeedsOneExistingFile) {
  MemoryHost host;
  host.addFile("IN.DAT", "x");
  EXPECT_TRUE(host.sameFile("IN.DAT", ".\\IN.DAT"));
  EXPECT_FALSE(host.sameFile("IN.DAT", "OUT.DAT"));
  // Equal names are not enough: no OUT.DAT exists, so there is no file to be the same.
  EXPECT_FALSE(host.sameFile("OUT.DAT", "OUT.DAT"));
}

TEST(MemoryHost, FindsBareNamesInOneDirectory) {
  MemoryHost host;
  host.addFile("B.DAT", "x");
  host.addFile("a.dat", "x");
  host.addFile(".HIDDEN.DAT", "x");
  host.addFile("NOTES.TXT", "x");
  host.addFile("SUB\\C.DAT", "x");
  host.addFile("SUB\\DEEP\\D.DAT", "x");
  using Names = std::vector<std::string>;
  // Names come back in upper case and sorted, and the one with a leading dot is left out even
  // though "*" could cover it.
  EXPECT_EQ(host.findFiles("*.DAT"), (Names{"A.DAT", "B.DAT"}));
  EXPECT_EQ(host.findFiles("?.*"), (Names{"A.DAT", "B.DAT"}));
  // The directory part picks where to look and is not repeated in the result; D.DAT one level
  // deeper is not reached.
  EXPECT_EQ(host.findFiles("SUB\\*.DAT"), (Names{"C.DAT"}));
  EXPECT_EQ(host.findFiles("*.XYZ"), Names{});
  EXPECT_EQ(host.findFiles("NODIR\\*"), Names{});
}

// Found by the names fuzzer: names differing only in case were listed once
// per file, so the run met the same upper-case name twice.
TEST(MemoryHost, NamesDifferingOnlyInCaseAreListedOnce) {
  MemoryHost host;
  host.addFile("J", "");
  host.addFile("j", "");
  host.addFile("b.dat", "");
  host.addFile("B.DAT", "");
  using Names = std::vector<std::string>;
  EXPECT_EQ(host.findFiles("*"), (Names{"B.DAT", "J"}));
}

TEST(MemoryHost, ConsoleCollectsAndAnswersComeLineByLine) {
  MemoryHost host;
  EXPECT_TRUE(host.console().write("Proceed? [Yn]: "));
  EXPECT_TRUE(host.console().write("\r\n"));
  EXPECT_EQ(host.consoleOutput, "Proceed? [Yn]: \r\n");

  // Three answers: "y" ended by CR LF, an empty line ended by LF alone, and "n" with no line end.
  // After them nullopt marks the end of input, which keeps it distinct from an empty answer.
  host.standardInput = "y\r\n\nn";
  EXPECT_EQ(host.readAnswerLine(), "y");
  EXPECT_EQ(host.readAnswerLine(), "");
  EXPECT_EQ(host.readAnswerLine(), "n");
  EXPECT_EQ(host.readAnswerLine(), std::nullopt);
}

TEST(MemoryHost, WholeFilesReadBack) {
  MemoryHost host;
  // The explicit length keeps the zero byte; without it the string would stop after "VIS".
  host.addFile("IN.DAT", std::string("VIS\0\x03", 5));
  auto input = host.openInput("IN.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(readAll(*input), std::string("VIS\0\x03", 5));
}

// --- Faults -----------------------------------------------------------------

TEST(MemoryHostFaults, AWriteLimitFailsTheDocumentAndKeepsTheOldFile) {
  struct Case {
    int64_t limit;
    std::vector<bool> writes;  // the results of writing "abc", "de", "f"
  };
  const Case cases[] = {
      {0, {false, false, false}}, {2, {false, false, false}}, {3, {true, false, false}},
      {4, {true, false, false}},  {6, {true, true, true}},    {100, {true, true, true}},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("OUT.TXT", "old");
    host.faults["OUT.TXT"].writeLimit = c.limit;
    auto output = host.createFile(".\\OUT.TXT");
    ASSERT_NE(output, nullptr);
    std::vector<bool> writes;
    for (const char* bytes : {"abc", "de", "f"}) writes.push_back(output->write(bytes));
    EXPECT_EQ(writes, c.writes) << c.limit;
    EXPECT_EQ(host.file("OUT.TXT"), "old") << c.limit;  // until it is closed
    bool complete = c.writes.back();
    EXPECT_EQ(output->close(), complete) << c.limit;
    EXPECT_EQ(output->failureReason(), complete ? "" : "No space left on device");
    EXPECT_EQ(host.file("OUT.TXT"), complete ? "abcdef" : "old") << c.limit;
    EXPECT_EQ(host.files.size(), 1u) << c.limit;  // no temporary file is left
  }
}

TEST(MemoryHostFaults, AnAppendedFileGrowsByAtMostTheLimitAndCutsMakeRoom) {
  MemoryHost host;
  host.addFile("INDEX.LST", "old\r\n");
  // The limit counts growth, not total size: the five bytes already there do not use it up.
  host.faults["INDEX.LST"].writeLimit = 2;
  auto output = host.appendFile("index.lst");
  ASSERT_NE(output, nullptr);
  // Two of the three bytes fit and stay in the file, although the append as a whole reports
  // failure.
  EXPECT_FALSE(output->append("new"));
  EXPECT_EQ(output->failureReason(), "No space left on device");
  EXPECT_EQ(host.file("INDEX.LST"), "old\r\nne");
  EXPECT_FALSE(output->append("x"));
  // Cutting back to five bytes frees the two that were used, so "ab" fits again.
  EXPECT_TRUE(output->truncate(5));
  EXPECT_TRUE(output->append("ab"));
  EXPECT_EQ(host.file("INDEX.LST"), "old\r\nab");
}

TEST(MemoryHostFaults, RefusedOpensByKind) {
  MemoryHost host;
  host.addFile("IN.DAT", "VIS");
  host.faults["IN.DAT"].refuseInput = true;
  host.faults["OUT.TXT"].refuseCreate = true;
  host.faults["IDX"].refuseAppend = true;
  EXPECT_EQ(host.openInput("in.dat"), nullptr);
  auto created = host.createFile("IN.DAT");  // only reading is refused
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->close());
  EXPECT_EQ(host.createFile("OUT.TXT"), nullptr);
  // Each refusal covers one kind of open: OUT.TXT cannot be created but can be appended to, and
  // IDX the other way round.
  EXPECT_NE(host.appendFile("OUT.TXT"), nullptr);
  EXPECT_EQ(host.appendFile("IDX"), nullptr);
  EXPECT_NE(host.createFile("IDX"), nullptr);
  // Closing the created file without writing anything replaced "VIS" with nothing.
  EXPECT_EQ(host.file("IN.DAT"), "");
}

TEST(MemoryHostFaults, RefusalsCanStartAfterSomeOpens) {
  MemoryHost host;
  // Two appends succeed, then the refusal starts and lasts: the third and fourth both fail.
  host.faults["IDX"] = {.refuseAppend = true, .opensBeforeRefusal = 2};
  std::vector<bool> opened;
  for (int i = 0; i < 4; ++i) opened.push_back(host.appendFile("IDX") != nullptr);
  EXPECT_EQ(opened, (std::vector<bool>{true, true, false, false}));
  // Opens of other kinds are not counted.
  host.faults["IN.DAT"] = {.refuseInput = true, .opensBeforeRefusal = 1};
  host.addFile("IN.DAT", "x");
  EXPECT_NE(host.createFile("IN.DAT"), nullptr);
  EXPECT_NE(host.openInput("IN.DAT"), nullptr);
  EXPECT_EQ(host.openInput("IN.DAT"), nullptr);
}

TEST(MemoryHostFaults, AReadErrorStopsReadsAtItsOffset) {
  MemoryHost host;
  host.addFile("IN.DAT", "0123456789");
  host.faults["IN.DAT"].readErrorAt = 4;
  auto input = host.openInput("IN.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 10);
  struct Case {
    int64_t offset;
    int64_t count;
    int64_t result;
  };
  const Case cases[] = {
      {0, 4, 4},
      {0, 10, 4},
      {2, 8, 2},                      // short reads up to the error
      {4, 1, InputFile::kReadError},  // at it and behind it: errors
      {9, 5, InputFile::kReadError},
      {10, 5, 0},  // the end is still the end
      {-1, 5, 0},
  };
  for (const Case& c : cases) {
    uint8_t buffer[16] = {};
    EXPECT_EQ(input->readAt(c.offset, buffer, c.count), c.result)
        << c.offset << "+" << c.count;
  }
  uint8_t buffer[16] = {};
  ASSERT_EQ(input->readAt(1, buffer, 16), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "123");
}

TEST(MemoryHostFaults, FaultsGoWithTheNameTheFileHasOnTheDisk) {
  MemoryHost host;
  host.addFile("Sub/in.dat", "x");
  // Faults are looked up by the resolved name, with case as stored, so "SUB\\IN.DAT" meets this
  // entry by way of "Sub/in.dat".
  host.faults["Sub/in.dat"].refuseInput = true;
  host.faults["Sub/NEW.TXT"].refuseCreate = true;
  host.unwritable.insert("Sub/OTHER.TXT");
  EXPECT_EQ(host.openInput("SUB\\IN.DAT"), nullptr);
  // The directory resolves to "Sub" while the missing last part stays as typed, which gives
  // "Sub/NEW.TXT".
  EXPECT_EQ(host.createFile("sub/NEW.TXT"), nullptr);
  EXPECT_EQ(host.appendFile("SUB/OTHER.TXT"), nullptr);
  EXPECT_NE(host.createFile("SUB/new.txt"), nullptr);  // another name
}

TEST(MemoryHost, ANameDifferingOnlyInCaseIsListedOnceAndOpensTheLowest) {
  MemoryHost host;
  // "Dup.dat" sorts first because "D" comes before "d" in byte order; it is added second so that
  // the order of adding cannot explain the result.
  host.addFile("dUP.DAT", "second");
  host.addFile("Dup.dat", "first");
  EXPECT_EQ(host.findFiles("*.DAT"), std::vector<std::string>{"DUP.DAT"});
  auto input = host.openInput("DUP.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(readAll(*input), "first");
  // Replacing it through that name replaces that file and no other.
  auto output = host.createFile("DUP.DAT");
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->close());
  EXPECT_EQ(host.file("Dup.dat"), "");
  EXPECT_EQ(host.file("dUP.DAT"), "second");
  EXPECT_EQ(host.files.size(), 2u);
}

}  // namespace
}  // namespace kestron
