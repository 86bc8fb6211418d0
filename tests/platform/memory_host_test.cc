#include "platform/memory_host.h"

#include <gtest/gtest.h>

namespace kestron {
namespace {

std::string readAll(InputFile& input) {
  std::string bytes(static_cast<size_t>(input.size()), '\0');
  int64_t n =
      input.readAt(0, reinterpret_cast<uint8_t*>(bytes.data()), input.size());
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
}

TEST(MemoryHost, InputsAreSnapshotsWithPositionedReads) {
  MemoryHost host;
  host.addFile("IN.DAT", "0123456789");
  auto input = host.openInput(".\\IN.DAT");
  ASSERT_NE(input, nullptr);
  host.addFile("IN.DAT", "changed");
  EXPECT_EQ(input->size(), 10);
  uint8_t buffer[8];
  EXPECT_EQ(input->readAt(8, buffer, 8), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_EQ(input->readAt(10, buffer, 8), 0);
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
  auto appended = host.appendFile("INDEX.LST", 5);
  ASSERT_NE(appended, nullptr);
  EXPECT_TRUE(appended->write("two\r\n"));
  EXPECT_EQ(host.file("INDEX.LST"), "one\r\ntwo\r\n");

  auto whole = host.appendFile("INDEX.LST", -1);
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->write("three\r\n"));
  EXPECT_EQ(host.file("INDEX.LST"), "one\r\ntwo\r\nthree\r\n");

  auto fresh = host.appendFile("NEW.LST", -1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(host.hasFile("NEW.LST"));
  EXPECT_EQ(host.file("NEW.LST"), "");
}

TEST(MemoryHost, UnwritableAndWildcardNamesAreRefused) {
  MemoryHost host;
  host.unwritable.insert("NODIR/OUT.TXT");
  EXPECT_EQ(host.createFile("NODIR\\OUT.TXT"), nullptr);
  EXPECT_EQ(host.appendFile("NODIR/OUT.TXT", -1), nullptr);
  EXPECT_EQ(host.createFile("OUT*.TXT"), nullptr);
  EXPECT_EQ(host.createFile(""), nullptr);
  EXPECT_TRUE(host.files.empty());
}

TEST(MemoryHost, SameFileNeedsOneExistingFile) {
  MemoryHost host;
  host.addFile("IN.DAT", "x");
  EXPECT_TRUE(host.sameFile("IN.DAT", ".\\IN.DAT"));
  EXPECT_FALSE(host.sameFile("IN.DAT", "OUT.DAT"));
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
  EXPECT_EQ(host.findFiles("*.DAT"), (Names{"A.DAT", "B.DAT"}));
  EXPECT_EQ(host.findFiles("?.*"), (Names{"A.DAT", "B.DAT"}));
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

  host.standardInput = "y\r\n\nn";
  EXPECT_EQ(host.readAnswerLine(), "y");
  EXPECT_EQ(host.readAnswerLine(), "");
  EXPECT_EQ(host.readAnswerLine(), "n");
  EXPECT_EQ(host.readAnswerLine(), std::nullopt);
}

TEST(MemoryHost, WholeFilesReadBack) {
  MemoryHost host;
  host.addFile("IN.DAT", std::string("VIS\0\x03", 5));
  auto input = host.openInput("IN.DAT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(readAll(*input), std::string("VIS\0\x03", 5));
}

}  // namespace
}  // namespace kestron
