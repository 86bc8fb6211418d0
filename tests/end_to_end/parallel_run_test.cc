// A wildcard run that converts several files at once writes exactly what
// the run converting one file at a time writes: the same documents, index
// lines, console bytes and exit status, whatever /J says. The directories
// mix threads and single items with damaged files, inputs that share an
// output name, names differing only in case, an index ending in byte 26,
// an output that is a store file, and an output that a later input is;
// in memory also inputs that cannot be read and documents that do not
// fit. The stress test repeats the comparison on varied directories for
// KESTRON_STRESS_SECONDS (1 by default).
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include "../platform/temp_directory.h"
#endif
#include "driver/program.h"
#include "generated_text.h"
#include "platform/memory_host.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

using Files = std::map<std::string, std::string>;

// The /J options compared with /J1; "" is the default, one per processor.
const std::vector<std::string> kJobOptions = {"/J2", "/J4", "/J8", ""};

// The option sets the directories are converted with. "Z*.OUT" writes
// ZA.OUT for A.DAT, which "*" also matches: the run's own output, it is no
// input. /M writes a message file or a thread's mailbox per input;
// /MALL.MBX appends every item's messages to one new mailbox, /MOLD.MBX to
// one the directory holds, which "*" also matches (and leaves out).
const std::vector<std::string> kOptionSets = {"/LINDEX.TXT /T",
                                              "/TO /D /C40 /LINDEX.TXT",
                                              "/X /LINDEX.TXT",
                                              "Z*.OUT /LINDEX.TXT",
                                              "/U /C0",
                                              "/Q /LINDEX.TXT",
                                              "/M /LINDEX.TXT /T",
                                              "/MALL.MBX /LINDEX.TXT /D",
                                              "/MOLD.MBX /TO /Q"};

std::string thread(Random& random, const std::string& subject, int messages,
                   size_t bytes) {
  Thread t;
  t.header.subject = subject;
  t.header.forumName = "Forum";
  t.header.sectionName = "Section";
  for (int n = 1; n <= messages; ++n) {
    ThreadMessage m;
    m.number = n;
    m.parent = n > 1 ? static_cast<int32_t>(random.below(static_cast<uint32_t>(n))) : 0;
    m.fromName = "Writer " + std::to_string(n % 7);
    m.toName = "All";
    m.text = letterBody(random, bytes);
    t.messages.push_back(m);
  }
  return buildThread(t);
}

std::string single(Random& random, int kind, const std::string& subject) {
  switch (kind % 4) {
    case 0: {
      Email e;
      e.subject = subject;
      e.senderName = "Sender";
      e.to = {{"Someone", "someone@example.org"}};
      e.parts = {{0, letterBody(random, 300 + random.below(3000)), {}}};
      return buildEmail(e);
    }
    case 1: {
      ForumMessage f;
      f.subject = subject;
      f.senderName = "Poster";
      f.forumName = "Forum";
      f.sectionName = "Section";
      f.text = letterBody(random, 200 + random.below(2000));
      return buildForumMessage(f);
    }
    case 2: {
      DisplayArticle a;
      a.header.subject = subject;
      a.text = letterBody(random, 200 + random.below(4000));
      return buildDisplayArticle(a);
    }
    default: {
      EnsStory s;
      s.header.subject = subject;
      s.firstString = "Wire";
      s.secondString = "Desk";
      s.text = letterBody(random, 200 + random.below(2000));
      return buildEnsStory(s);
    }
  }
}

// A directory of every kind of file a wildcard run meets; `seed` varies
// the sizes, the number of files and the order of their names.
Files mixedDirectory(uint32_t seed) {
  Random random(seed);
  Files files;
  int threads = 2 + static_cast<int>(random.below(4));
  for (int i = 0; i < threads; ++i) {
    files["T" + std::to_string(random.below(100)) + ".DAT"] =
        thread(random, "Thread " + std::to_string(i), 5 + random.below(60),
               50 + random.below(800));
  }
  int singles = 4 + static_cast<int>(random.below(12));
  for (int i = 0; i < singles; ++i) {
    files["S" + std::to_string(random.below(1000)) + ".DAT"] =
        single(random, static_cast<int>(random.below(4)), "Single " + std::to_string(i));
  }
  // Large single items, which go to the workers as threads do (small
  // files are converted on the run's own thread).
  for (int i = 0; i < 3; ++i) {
    DisplayArticle a;
    a.header.subject = "Large " + std::to_string(i);
    a.text = letterBody(random, 20000 + random.below(40000));
    files["L" + std::to_string(random.below(100)) + ".DAT"] = buildDisplayArticle(a);
  }
  std::string whole = thread(random, "Cut", 20, 300);
  // A thread cut in the middle of a record, a file that is no store file,
  // an empty one.
  files["DAMAGED.DAT"] = whole.substr(0, whole.size() / 2);
  files["NOTSTORE.DAT"] = "plain text, not a store file\r\n";
  files["EMPTY.DAT"] = "";
  // Two inputs for one output: the second is refused once the first is
  // written, unless the first fails.
  files["SHARED.DAT"] = single(random, 2, "Shared one");
  files["SHARED.MSG"] = single(random, 1, "Shared two");
  files["BROKEN.DAT"] = "VIS";
  files["BROKEN.MSG"] = single(random, 0, "Written after a failure");
  // Names differing only in case: one is converted, the other named.
  files["case.dat"] = single(random, 3, "Lower case");
  files["CASE.DAT"] = single(random, 2, "Upper case");
  // An output name that is a store file: it is not replaced.
  files["KEEP.DAT"] = single(random, 2, "Would replace a store file");
  files["KEEP.TXT"] = single(random, 1, "A store file named like a document");
  // The output of A.DAT under "Z*.OUT" is ZA.OUT, a later match.
  files["A.DAT"] = single(random, 2, "Writes a later input");
  files["ZA.OUT"] = "";
  // The index ends with an end-of-file byte, which the first line replaces.
  files["INDEX.TXT"] = "OLD.DAT;Display article;;;Old;   1\r\n\x1a";
  // A mailbox whose last message lacks its empty line.
  files["OLD.MBX"] =
      "From old@example.org Mon Jan  1 00:00:00 1996\n"
      "Subject: Old\n\nAn old message.\n";
  return files;
}

struct RunResult {
  int status = 0;
  std::string console;
  Files files;
};

std::string describe(const Files& files) {
  std::string names;
  for (const auto& [name, bytes] : files) {
    names += name + " (" + std::to_string(bytes.size()) + ") ";
  }
  return names;
}

void expectSameRun(const RunResult& expected, const RunResult& actual,
                   const std::string& what) {
  EXPECT_EQ(actual.status, expected.status) << what;
  EXPECT_EQ(actual.console, expected.console) << what;
  EXPECT_EQ(describe(actual.files), describe(expected.files)) << what;
  for (const auto& [name, bytes] : expected.files) {
    auto found = actual.files.find(name);
    if (found == actual.files.end()) continue;
    EXPECT_TRUE(found->second == bytes) << what << ": " << name << " differs";
  }
}

// In memory, with faults: an input that cannot be read behind its start,
// a thread whose disk fails in its middle, and a document that does not
// fit on the disk.
RunResult runInMemoryWith(const Files& files, const std::string& tail) {
  MemoryHost host;
  host.processors = 3;
  for (const auto& [name, bytes] : files) host.addFile(name, bytes);
  if (files.count("SHARED.DAT") != 0) {
    host.addFile("UNREAD.DAT", files.at("SHARED.DAT"));
    host.faults["UNREAD.DAT"].readErrorAt = 20;
    host.addFile("FULL.DAT", files.at("DAMAGED.DAT"));
    host.faults["FULL.TXT"].writeLimit = 100;
    host.faults["FULL.OUT"].writeLimit = 100;
    host.faults["FULL.MBX"].writeLimit = 100;
    // The new mailbox fills up during the run: a record that does not fit
    // is refused whole, and smaller ones after it still go in.
    host.faults["ALL.MBX"].writeLimit = 60000;
  }
  RunResult result;
  result.status = runProgram(host, tail);
  result.console = host.consoleOutput;
  result.files = host.files;
  return result;
}

// The real disk, through the kestron binary in a shell (POSIX only).
#ifndef _WIN32
std::string binary() {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  return other != nullptr ? other : KESTRON_BINARY;
}

Files filesIn(const std::string& directory) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    files[entry.path().filename().string()] = readFile(entry.path().string());
  }
  return files;
}

// The kestron binary in a fresh directory holding `files`.
RunResult runOnDisk(const Files& files, const std::string& options) {
  TempDirectory dir;
  std::filesystem::create_directory(dir / "in");
  for (const auto& [name, bytes] : files) writeFile(dir / ("in/" + name), bytes);
  std::string command = "cd '" + dir.path() + "/in' && '" + binary() + "' '*' " +
                        options + " > ../console 2>&1";
  RunResult result;
  int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.console = readFile(dir / "console");
  result.files = filesIn(dir / "in");
  return result;
}

#endif  // _WIN32

// Every /J against /J1, for every option set, on `files`.
template <typename RunOne>
void compareJobs(const Files& files, RunOne runOne, const std::string& where) {
  for (const std::string& options : kOptionSets) {
    RunResult oneAtATime = runOne(files, options + " /J1");
    for (const std::string& jobs : kJobOptions) {
      expectSameRun(oneAtATime, runOne(files, options + " " + jobs),
                    where + " '*' " + options + " " + jobs);
    }
  }
}

RunResult memoryRun(const Files& files, const std::string& options) {
  return runInMemoryWith(files, "* " + options);
}

TEST(ParallelRun, InMemoryEveryJobCountWritesWhatOneAtATimeWrites) {
  Files files = mixedDirectory(1);
  RunResult sample = memoryRun(files, "/LINDEX.TXT /J1");
  // The directory does meet every case.
  for (std::string_view line :
       {"**ERROR** SHARED.MSG not converted: SHARED.TXT already written from SHARED.DAT",
        "**ERROR** CASE.DAT converted, case.dat left: same name but for case",
        "**ERROR** Output file KEEP.TXT is a message store file",
        "**ERROR** Not a valid file type -- cannot process BROKEN.DAT",
        "**ERROR** Input file EMPTY.DAT is empty or does not exist",
        "**ERROR** Cannot read input file UNREAD.DAT",
        "**ERROR** Cannot write output file FULL.TXT"}) {
    EXPECT_NE(sample.console.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(sample.files["INDEX.TXT"].find('\x1a'), std::string::npos);
  // The mailbox fills up: the large items' records do not fit and are
  // refused, and the smaller ones after them still go in.
  RunResult mail = memoryRun(files, "/MALL.MBX /LINDEX.TXT /J1");
  size_t refused =
      mail.console.find(" not converted: mailbox file ALL.MBX: No space left on device");
  ASSERT_NE(refused, std::string::npos) << mail.console;
  const std::string& mailbox = mail.files["ALL.MBX"];
  EXPECT_EQ(mailbox.rfind("From ", 0), 0u);
  EXPECT_EQ(mailbox.find("Subject: Large"), std::string::npos);
  EXPECT_NE(mailbox.find("Subject: Single"), std::string::npos);
  compareJobs(files, memoryRun, "memory");
}

#ifndef _WIN32
TEST(ParallelRun, OnDiskEveryJobCountWritesWhatOneAtATimeWrites) {
  Files files = mixedDirectory(2);
  RunResult sample = runOnDisk(files, "Z*.OUT /J1");
  // A.DAT's document replaces the empty ZA.OUT, which the run then does not
  // read as an input.
  EXPECT_NE(sample.console.find("input file = A.DAT   output file = ZA.OUT"),
            std::string::npos);
  EXPECT_EQ(sample.console.find("input file = ZA.OUT"), std::string::npos);
  EXPECT_EQ(sample.console.find("cannot process ZA.OUT"), std::string::npos);
  EXPECT_FALSE(sample.files["ZA.OUT"].empty());
  compareJobs(files, runOnDisk, "disk");
}

TEST(ParallelRun, OverTheOutputsOfAnEarlierRun) {
  Files files = mixedDirectory(3);
  Files earlier = runOnDisk(files, "/LINDEX.TXT /J1").files;
  // Mail files and mailboxes too, which the text run's outputs then feed
  // as inputs that are no store files.
  earlier = runOnDisk(earlier, "/MALL.MBX /J1").files;
  earlier = runOnDisk(earlier, "/M /J1").files;
  compareJobs(earlier, runOnDisk, "disk, outputs present");
}

#endif  // _WIN32

// Many files, so that jobs overlap and the window of files in flight
// fills: the console shows each file's lines in the order of the files.
TEST(ParallelRun, ManySmallFilesKeepTheirOrder) {
  Random random(7);
  Files files;
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d.DAT", i);
    files[name] = single(random, i, "File " + std::to_string(i));
  }
  RunResult oneAtATime = memoryRun(files, "/LINDEX.TXT /J1");
  for (std::string jobs : {"/J3", "/J16", "/J64"}) {
    expectSameRun(oneAtATime, memoryRun(files, "/LINDEX.TXT " + jobs), jobs);
  }
}

// The questions of /A come in the order of the files, each before its
// file's document, however many processors there are.
TEST(ParallelRun, QuestionsComeOneFileAtATime) {
  Random random(11);
  auto run = [&](int processors) {
    MemoryHost host;
    host.processors = processors;
    for (int i = 0; i < 4; ++i) {
      host.addFile("Q" + std::to_string(i) + ".DAT", single(random, i, "Q"));
    }
    host.standardInput = "y\nn\n\ny\n";
    EXPECT_EQ(runProgram(host, "*.DAT /A"), 0);
    return std::make_pair(host.consoleOutput, host.files);
  };
  auto [console, files] = run(4);
  EXPECT_EQ(console, run(1).first);
  EXPECT_EQ(files.count("Q1.TXT"), 0u);
  EXPECT_EQ(files.count("Q3.TXT"), 1u);
  // Each answer follows its own file's identification.
  EXPECT_NE(console.find("input file = Q1.DAT   output file = Q1.TXT\r\n"
                         "Last updated: 01/01/96\r\nProceed? [Ynaq]: \r\n"),
            std::string::npos)
      << console;
}

// Standard output takes one document after the other: a run with "-"
// converts one file at a time, whatever /J says.
TEST(ParallelRun, DocumentsToStandardOutputComeOneAfterTheOther) {
  Files files = mixedDirectory(5);
  auto run = [&](const std::string& jobs) {
    MemoryHost host;
    host.processors = 4;
    for (const auto& [name, bytes] : files) host.addFile(name, bytes);
    int status = runProgram(host, "* - /LINDEX.TXT " + jobs);
    return std::make_tuple(status, host.consoleOutput, host.errorOutput,
                           host.file("INDEX.TXT"));
  };
  auto oneAtATime = run("/J1");
  EXPECT_FALSE(std::get<1>(oneAtATime).empty());
  EXPECT_EQ(run("/J8"), oneAtATime);
  EXPECT_EQ(run(""), oneAtATime);
}

TEST(ParallelRun, StressVariedDirectories) {
  double seconds = 1;
  if (const char* given = std::getenv("KESTRON_STRESS_SECONDS"))
    seconds = std::atof(given);
  auto end = std::chrono::steady_clock::now() +
             std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  int rounds = 0;
  for (uint32_t seed = 100; std::chrono::steady_clock::now() < end; ++seed, ++rounds) {
    Files files = mixedDirectory(seed);
    const std::string& options = kOptionSets[seed % kOptionSets.size()];
    std::string jobs = "/J" + std::to_string(2 + seed % 7);
    std::string what = std::to_string(seed) + " " + options + " " + jobs;
    bool onDisk = false;
#ifndef _WIN32
    onDisk = seed % 3 == 0;
    if (onDisk) {
      expectSameRun(runOnDisk(files, options + " /J1"),
                    runOnDisk(files, options + " " + jobs), "disk seed " + what);
    }
#endif
    if (!onDisk) {
      expectSameRun(memoryRun(files, options + " /J1"),
                    memoryRun(files, options + " " + jobs), "memory seed " + what);
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(rounds, 0);
}

}  // namespace
}  // namespace kestron::testing
