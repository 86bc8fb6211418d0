// /Q: the console keeps the "**ERROR**" lines of the same run without /Q
// and nothing else (no banner, identification, count or totals lines, no
// range messages), while the documents, the index and the exit status stay
// those of that run. Under /A the question stays, with the lines that
// identify the file it asks about.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// The lines of `console` that begin with "**ERROR**".
std::string errorLines(const std::string& console) {
  std::string kept;
  for (size_t start = 0; start < console.size();) {
    size_t end = console.find('\n', start);
    end = end == std::string::npos ? console.size() : end + 1;
    if (console.compare(start, 9, "**ERROR**") == 0) {
      kept += console.substr(start, end - start);
    }
    start = end;
  }
  return kept;
}

std::string smallThread() {
  Thread thread;
  thread.header.subject = "T";
  for (int n = 1; n <= 3; ++n) {
    ThreadMessage m;
    m.number = n;
    m.text = "text " + std::to_string(n);
    thread.messages.push_back(m);
  }
  return buildThread(thread);
}

void addFiles(MemoryHost& host) {
  host.addFile("A.DAT", datedArticle("a"));
  host.addFile("B.DAT", "VIS but no store file");
  host.addFile("C.DAT", "");
  host.addFile("D.DAT", smallThread());
  host.addFile("E.DAT", datedArticle("e"));
  host.faults["E.DAT"].refuseCreate = true;
}

TEST(QuietMode, OnlyTheErrorLinesOfTheSameRunRemain) {
  const char* tails[] = {
      "*.DAT /LIDX",    "*.DAT /T /D /LIDX /C20 /B99",
      "A.DAT",          "D.DAT /TO OUT.TXT",
      "NONE.DAT",       "*.NONE",
      "*.DAT /X /LIDX", "A.DAT A.DAT",
      "/LB.DAT *.DAT",  "A.DAT B.DAT C.DAT",
      "*.DAT /U /LIDX",
  };
  for (const char* tail : tails) {
    for (const char* quiet : {" /Q", " /q"}) {
      MemoryHost loud;
      addFiles(loud);
      StreamedRun expected = runStreamed(loud, tail);
      MemoryHost host;
      addFiles(host);
      StreamedRun run = runStreamed(host, std::string(tail) + quiet);
      EXPECT_EQ(run.standardOutput, errorLines(expected.standardOutput)) << tail;
      EXPECT_EQ(run.standardError, "") << tail;
      EXPECT_EQ(run.status, expected.status) << tail;
      EXPECT_EQ(host.files, loud.files) << tail;
    }
  }
}

TEST(QuietMode, ItWorksFromAnyPlaceBeforeAHelpOption) {
  MemoryHost host;
  EXPECT_EQ(runStreamed(host, "/Q /?").standardOutput, kHelpScreen);
  EXPECT_EQ(runStreamed(host, "/Q").standardOutput, "**ERROR** Input file not found\r\n");
  EXPECT_EQ(runStreamed(host, "/? /Q").standardOutput,
            std::string(kBanner) + kHelpScreen);
  EXPECT_EQ(runStreamed(host, "--version /Q").standardOutput, "KESTRON Version 3.6\r\n");
  StreamedRun refused = runStreamed(host, "A B C /Q");
  EXPECT_EQ(refused.standardOutput,
            "**ERROR** More than two file names given; quote a wildcard pattern, "
            "as in '*.DAT'\r\n");
  EXPECT_EQ(refused.status, 1);
}

TEST(QuietMode, WithStandardOutputTheErrorLinesGoToStandardError) {
  MemoryHost loud;
  addFiles(loud);
  StreamedRun expected = runStreamed(loud, "*.DAT - /LIDX");
  MemoryHost host;
  addFiles(host);
  StreamedRun run = runStreamed(host, "*.DAT - /LIDX /Q");
  EXPECT_EQ(run.standardOutput, expected.standardOutput);
  EXPECT_EQ(run.standardError, errorLines(expected.standardError));
  EXPECT_NE(run.standardError, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(host.file("IDX"), loud.file("IDX"));
}

TEST(QuietMode, TheQuestionKeepsTheLinesThatSayWhatItAsksAbout) {
  const std::string prompt = "Proceed? [Ynaq]: \r\n";
  MemoryHost host;
  host.addFile("A.DAT", datedArticle("a"));
  host.addFile("B.DAT", "VIS but no store file");
  host.addFile("C.DAT", datedArticle("c"));
  host.addFile("D.DAT", datedArticle("d"));
  host.addFile("E.DAT", datedArticle("e"));
  host.standardInput = "n\nx\ny\na\n";
  StreamedRun run = runStreamed(host, "*.DAT /A /Q");
  // After "a" nothing is asked, and nothing more is shown.
  EXPECT_EQ(run.standardOutput,
            datedArticleIdentification("A.DAT", "A.TXT") + prompt +
                "**ERROR** Not a valid file type -- cannot process B.DAT\r\n" +
                datedArticleIdentification("C.DAT", "C.TXT") + prompt + prompt +
                datedArticleIdentification("D.DAT", "D.TXT") + prompt);
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(host.hasFile("A.TXT"));
  EXPECT_TRUE(host.hasFile("C.TXT") && host.hasFile("D.TXT") && host.hasFile("E.TXT"));
}

}  // namespace
}  // namespace kestron::testing
