// The kestron binary with "-" as the output name, run through a shell with
// its standard output and standard error taken apart: the documents alone
// on standard output, the console on standard error, a reader that stops
// early, and a standard output that is the input or the index.
// (KESTRON_TEST_BINARY names another binary to run these against.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/temp_directory.h"
#include "large_thread.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

std::string binary() {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  return other != nullptr ? other : KESTRON_BINARY;
}

// Runs `commandLine` through the shell in `directory`, with KESTRON in it
// standing for the binary; returns the exit status of the command line.
int shell(const std::string& directory, std::string commandLine) {
  const std::string placeholder = "KESTRON";
  for (size_t at = commandLine.find(placeholder); at != std::string::npos;
       at = commandLine.find(placeholder, at + 1)) {
    commandLine.replace(at, placeholder.size(), "'" + binary() + "'");
  }
  int status = std::system(("cd '" + directory + "' && " + commandLine).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string thread(std::string_view subject, int messages, size_t bytes) {
  Header header;
  header.subject = std::string(subject);
  return largeThread(header, messages, bytes);
}

std::string article(std::string_view subject) {
  DisplayArticle a;
  a.header.subject = std::string(subject);
  a.text = "Text of " + std::string(subject) + ".";
  return buildDisplayArticle(a);
}

// Replaces every "output file = X.TXT" of a console with "output file = -".
std::string namingStandardOutput(std::string console,
                                 const std::vector<std::string>& stems) {
  for (const std::string& stem : stems) {
    std::string named = "output file = " + stem + ".TXT";
    size_t at = console.find(named);
    if (at != std::string::npos) console.replace(at, named.size(), "output file = -");
  }
  return console;
}

TEST(StandardOutputProcess, DocumentsGoToStandardOutputAndTheConsoleToStandardError) {
  const std::vector<std::string> stems = {"A", "B", "C"};
  TempDirectory streamed;
  TempDirectory files;
  for (const TempDirectory* dir : {&streamed, &files}) {
    writeFile(*dir / "A.DAT", article("a"));
    writeFile(*dir / "B.DAT", thread("b", 40, 3000));
    writeFile(*dir / "C.DAT", article("c"));
  }
  ASSERT_EQ(shell(files.path(), "KESTRON '*.DAT' /T /LIDX > console.out"), 0);
  ASSERT_EQ(
      shell(streamed.path(), "KESTRON '*.dat' - /T /LIDX > documents.out 2> console.err"),
      0);
  std::string documents;
  for (const std::string& stem : stems) {
    documents += readFile(files / (stem + ".TXT"));
    EXPECT_FALSE(exists(streamed / (stem + ".TXT"))) << stem;
  }
  // Compared whole, not shown: the documents are long.
  EXPECT_TRUE(readFile(streamed / "documents.out") == documents);
  EXPECT_EQ(readFile(streamed / "console.err"),
            namingStandardOutput(readFile(files / "console.out"), stems));
  EXPECT_EQ(readFile(streamed / "IDX"), readFile(files / "IDX"));
  // Quiet, a sound run shows nothing at all.
  ASSERT_EQ(shell(streamed.path(), "KESTRON '*.DAT' - /T /Q > quiet.out 2> quiet.err"),
            0);
  EXPECT_TRUE(readFile(streamed / "quiet.out") == documents);
  EXPECT_EQ(readFile(streamed / "quiet.err"), "");
}

TEST(StandardOutputProcess, AReaderThatStopsEarlyLosesNoIndexLineOfADocumentWritten) {
  TempDirectory dir;
  constexpr int kFiles = 12;
  std::vector<std::string> inputs;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "T" + std::to_string(10 + i) + ".DAT";
    // Each document is larger than a pipe holds.
    writeFile(dir / name, thread(name, 30, 4000));
    inputs.push_back(name);
  }
  int status = shell(dir.path(),
                     "{ KESTRON '*.DAT' - /LIX.LST 2> console.err; echo $? > status; } "
                     "| head -c 10 > head.out");
  ASSERT_EQ(status, 0);
  EXPECT_EQ(readFile(dir / "head.out"), " Forum   S");
  // The run went on to its end, and failed.
  EXPECT_EQ(readFile(dir / "status"), "1\n");
  std::string console = readFile(dir / "console.err");
  EXPECT_NE(console.find("Total files processed:"), std::string::npos) << console;
  // Every file has its index line or its error line, never both; the
  // documents standard output took whole come first.
  std::string index = readFile(dir / "IX.LST");
  std::string expectedIndex;
  bool failedBefore = false;
  int failures = 0;
  for (const std::string& input : inputs) {
    std::string line = input + ";Forum thread;;;" + input + ";  30\r\n";
    std::string error =
        "**ERROR** Cannot write " + input + " to standard output: Broken pipe\r\n";
    bool indexed = index.find(line) != std::string::npos;
    bool failed = console.find(error) != std::string::npos;
    EXPECT_NE(indexed, failed) << input << "\n" << console;
    EXPECT_FALSE(indexed && failedBefore) << input;
    if (indexed) expectedIndex += line;
    if (failed) ++failures;
    failedBefore = failedBefore || failed;
  }
  EXPECT_GT(failures, 0);
  EXPECT_EQ(index, expectedIndex);
}

TEST(StandardOutputProcess, AStandardOutputThatIsTheInputOrTheIndexIsNotWritten) {
  TempDirectory dir;
  const std::string a = article("a");
  writeFile(dir / "A.DAT", a);
  writeFile(dir / "IDX", "OLD\r\n");
  EXPECT_EQ(shell(dir.path(), "KESTRON A.DAT - >> A.DAT 2> a.err"), 1);
  EXPECT_EQ(readFile(dir / "A.DAT"), a);
  EXPECT_EQ(readFile(dir / "a.err"),
            "KESTRON Version 3.6\r\n\r\n"
            "**ERROR** Input and output filenames identical; cannot process A.DAT\r\n");
  EXPECT_EQ(shell(dir.path(), "KESTRON '*.DAT' - /LIDX /Q >> IDX 2> idx.err"), 1);
  EXPECT_EQ(readFile(dir / "IDX"), "OLD\r\n");
  EXPECT_EQ(readFile(dir / "idx.err"), "**ERROR** Attempt to process Index File\r\n");
}

TEST(StandardOutputProcess, StandardInputIsNoInputFile) {
  TempDirectory dir;
  writeFile(dir / "A.DAT", article("a"));
  EXPECT_EQ(shell(dir.path(), "KESTRON - /Q < A.DAT > out 2> err"), 1);
  EXPECT_EQ(readFile(dir / "out"), "");
  EXPECT_EQ(readFile(dir / "err"),
            "**ERROR** \"-\" is standard output, not an input; name a file - as ./-\r\n");
}

}  // namespace
}  // namespace kestron::testing
