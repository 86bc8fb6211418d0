// The four answers of the /A question over a wildcard run: Y converts the
// file, N skips it, A converts it and every later file without asking, Q
// converts no further file and ends the run, its totals and exit status as
// if the rest had been answered N. The question's text and its "Redo from
// start" path are those of Y and N.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

const std::string kPrompt = "Proceed? [Ynaq]: \r\n";
const std::string kRedo = "Proceed? [Ynaq]: \r\n\r\nRedo from start\r\n";
const std::vector<std::string> kStems = {"A", "B", "C", "D"};

std::string identification(const std::string& stem) {
  return datedArticleIdentification(stem + ".DAT", stem + ".TXT");
}

std::string totals(int files) {
  std::string n = std::to_string(files);
  std::string lines =
      "Total files processed: " + n + "   Total messages processed: " + n + " \r\n";
  if (files > 0) lines += "Display articles: " + n + "   Total messages: " + n + " \r\n";
  return lines;
}

TEST(ProceedAnswers, AllAndQuitOverAWildcardRun) {
  struct Case {
    std::string input;
    std::string converted;  // the stems converted
    // The console between the banner and the totals.
    std::string console;
  };
  const std::string a = identification("A"), b = identification("B"),
                    c = identification("C"), d = identification("D");
  const Case cases[] = {
      {"a\n", "ABCD", a + kPrompt + b + c + d},
      {"A\n", "ABCD", a + kPrompt + b + c + d},
      {"n\ny\na\n", "BCD", a + kPrompt + b + kPrompt + c + kPrompt + d},
      {"q\n", "", a + kPrompt},
      {"Y\nQ\n", "A", a + kPrompt + b + kPrompt},
      {"n\nn\nn\nq\n", "", a + kPrompt + b + kPrompt + c + kPrompt + d + kPrompt},
      // Other words ask again; blanks and quotes are read as for Y and N.
      {"aa\nall\nquit\n a  \n", "ABCD",
       a + kPrompt + kPrompt + kPrompt + kPrompt + b + c + d},
      {"\"q\"\n", "", a + kPrompt},
      {"a,q\nq\n", "", a + kRedo + kPrompt},
      {"\"a\" q\ny\nq\n", "A", a + kRedo + kPrompt + b + kPrompt},
      // The end of input answers N, to every question that follows.
      {"", "", a + kPrompt + b + kPrompt + c + kPrompt + d + kPrompt},
      {"y\n", "A", a + kPrompt + b + kPrompt + c + kPrompt + d + kPrompt},
  };
  for (const Case& t : cases) {
    MemoryHost host;
    for (const std::string& stem : kStems)
      host.addFile(stem + ".DAT", datedArticle(stem));
    host.standardInput = t.input;
    StreamedRun run = runStreamed(host, "*.DAT /A /LIDX");
    EXPECT_EQ(run.status, 0) << t.input;
    EXPECT_EQ(run.standardOutput, std::string(kBanner) + t.console +
                                      totals(static_cast<int>(t.converted.size())))
        << t.input;
    std::string index;
    for (const std::string& stem : kStems) {
      bool converted = t.converted.find(stem) != std::string::npos;
      EXPECT_EQ(host.hasFile(stem + ".TXT"), converted) << t.input << " " << stem;
      if (converted) {
        index += stem + ".DAT;Display article;;;" + stem + ";   1\r\n";
      }
    }
    EXPECT_EQ(host.file("IDX"), index) << t.input;
  }
}

TEST(ProceedAnswers, QuitLooksAtNoFurtherFile) {
  MemoryHost host;
  host.addFile("A.DAT", datedArticle("a"));
  host.addFile("B.DAT", "VIS but no store file");
  host.addFile("C.DAT", "");
  host.standardInput = "q\n";
  StreamedRun run = runStreamed(host, "*.DAT /A");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.standardOutput, std::string(kBanner) +
                                    datedArticleIdentification("A.DAT", "A.TXT") +
                                    kPrompt + totals(0));
}

TEST(ProceedAnswers, AllStillReportsTheErrorsOfLaterFiles) {
  MemoryHost host;
  host.addFile("A.DAT", datedArticle("a"));
  host.addFile("B.DAT", "VIS but no store file");
  host.addFile("C.DAT", datedArticle("c"));
  host.standardInput = "a\n";
  StreamedRun run = runStreamed(host, "*.DAT /A");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.standardOutput,
            std::string(kBanner) + datedArticleIdentification("A.DAT", "A.TXT") +
                kPrompt + "**ERROR** Not a valid file type -- cannot process B.DAT\r\n" +
                datedArticleIdentification("C.DAT", "C.TXT") + totals(2));
}

TEST(ProceedAnswers, ASingleFileTakesAAsYesAndQAsNo) {
  for (const char* answer : {"a\n", "q\n"}) {
    MemoryHost host;
    host.addFile("A.DAT", datedArticle("a"));
    host.standardInput = answer;
    StreamedRun run = runStreamed(host, "A.DAT /A /LIDX");
    bool all = answer[0] == 'a';
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.standardOutput,
        std::string(kBanner) + datedArticleIdentification("A.DAT", "A.TXT") + kPrompt);
    EXPECT_EQ(host.hasFile("A.TXT"), all) << answer;
    EXPECT_EQ(host.file("IDX").empty(), !all) << answer;
  }
}

}  // namespace
}  // namespace kestron::testing
