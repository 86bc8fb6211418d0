// NameLookup keeps each directory's listing for the run: it must give the
// names resolveName gives, also for files that appear after the listing was
// taken, whether the run created them or something else did.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/posix/disk_host.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/posix_files.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using testing::makeDirectory;
using testing::TempDirectory;
using testing::writeFile;

TEST(CachedNameLookup, GivesWhatResolveNameGivesWhenAskedAgain) {
  TempDirectory dir;
  makeDirectory(dir / "Sub");
  writeFile(dir / "Sub/data.DAT", "x");
  writeFile(dir / "In.dat", "x");
  writeFile(dir / "in.dat", "x");
  writeFile(dir / "iN.Dat", "x");
  const char* const typed[] = {"IN.DAT",      "in.dat",  "iN.Dat",        "SUB/DATA.DAT",
                               "SUB/NEW.TXT", "NEW.TXT", "sub/../IN.DAT", "NODIR/X"};
  NameLookup names;
  for (int round = 0; round < 2; ++round) {
    for (const char* name : typed) {
      EXPECT_EQ(names.resolve(dir / name), resolveName(dir / name))
          << name << " round " << round;
    }
  }
}

TEST(CachedNameLookup, FindsFilesMadeAfterTheListing) {
  TempDirectory dir;
  NameLookup names;
  // A missing name lists the directory.
  EXPECT_EQ(names.resolve(dir / "OUT.TXT"), dir / "OUT.TXT");
  // Created by the run and remembered: found in any case.
  writeFile(dir / "Made.txt", "x");
  names.remember(dir / "Made.txt");
  EXPECT_EQ(names.resolve(dir / "MADE.TXT"), dir / "Made.txt");
  // Created by someone else: still found under its exact name.
  writeFile(dir / "other.txt", "x");
  EXPECT_EQ(names.resolve(dir / "other.txt"), dir / "other.txt");
  EXPECT_EQ(names.resolve(dir / "OTHER.TXT"), dir / "other.txt");
  // A lower spelling remembered later wins, as in a fresh listing.
  writeFile(dir / "MADE.txt", "x");
  names.remember(dir / "MADE.txt");
  EXPECT_EQ(names.resolve(dir / "made.TXT"), dir / "MADE.txt");
  EXPECT_EQ(names.resolve(dir / "made.TXT"), resolveName(dir / "made.TXT"));
}

// Every change of the directory, by the run or by another program, in the
// order a run meets them.
TEST(CachedNameLookup, AKeptListingAnswersAsAFreshLookupAfterEveryChange) {
  TempDirectory dir;
  NameLookup names;
  auto agrees = [&](const char* typed) {
    EXPECT_EQ(names.resolve(dir / typed), resolveName(dir / typed)) << typed;
  };
  writeFile(dir / "keep.txt", "x");
  agrees("NEW.TXT");  // lists the directory
  // The run's own change, then another program's right behind it.
  writeFile(dir / "Made.txt", "x");
  names.remember(dir / "Made.txt");
  writeFile(dir / "other.txt", "x");
  agrees("OTHER.TXT");
  agrees("MADE.TXT");
  // Names that go: the next spelling takes over, the last leaves none.
  writeFile(dir / "made.TXT", "x");
  agrees("MADE.TXT");
  std::filesystem::remove(dir / "Made.txt");
  agrees("MADE.TXT");
  std::filesystem::remove(dir / "made.TXT");
  agrees("MADE.TXT");
  std::filesystem::rename(dir / "keep.txt", dir / "Moved.txt");
  agrees("KEEP.TXT");
  agrees("MOVED.TXT");
  // A name listed as a file that is a directory now.
  std::filesystem::remove(dir / "other.txt");
  makeDirectory(dir / "other.txt");
  NameLookup::Entry entry;
  EXPECT_EQ(names.resolve(dir / "other.txt", &entry), dir / "other.txt");
  entry.settle(dir / "other.txt");
  EXPECT_EQ(entry.state, NameLookup::Entry::State::Present);
  EXPECT_TRUE(S_ISDIR(entry.info.st_mode));
}

TEST(CachedNameLookup, AListedFileThatBecameALinkIsReplacedWhereItPoints) {
  TempDirectory dir;
  DiskHost host;
  writeFile(dir / "OUT.TXT", "old");
  writeFile(dir / "target.txt", "target");
  // The search lists OUT.TXT as a regular file.
  ASSERT_EQ(host.findFiles(dir / "*.TXT").size(), 2u);
  std::filesystem::remove(dir / "OUT.TXT");
  std::filesystem::create_symlink("target.txt", dir / "OUT.TXT");
  auto document = host.createFile(dir / "OUT.TXT");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(document->write("new"));
  ASSERT_TRUE(document->close());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "OUT.TXT"));
  EXPECT_EQ(testing::readFile(dir / "target.txt"), "new");
}

TEST(CachedNameLookup, TheDiskHostFindsTheDocumentsItCreated) {
  TempDirectory dir;
  DiskHost host;
  // The first create lists the directory (the name is new); a later one in
  // another case must replace that file, not make a second one.
  auto first = host.createFile(dir / "Doc.txt");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->close());
  auto again = host.createFile(dir / "DOC.TXT");
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->write("new"));
  ASSERT_TRUE(again->close());
  EXPECT_EQ(testing::readFile(dir / "Doc.txt"), "new");
  EXPECT_FALSE(testing::exists(dir / "DOC.TXT"));
  auto input = host.openInput(dir / "doc.TXT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 3);
}

// Documents being written while further names are looked up in their
// directory: the run's own files, created, put in place and given up,
// never make it list the directory again.
TEST(CachedNameLookup, TheRunsOwnTemporaryFilesDoNotMakeItListAgain) {
  TempDirectory dir;
  writeFile(dir / "in.dat", "x");
  NameLookup names;
  TemporaryNames temporaries = temporaryNamesOfThisProcess();
  // Documents written as unnamed files (named ones are written one at a
  // time, each renamed before the next name is looked up).
  if (!temporaries.unnamedFiles) GTEST_SKIP() << "no unnamed files here";
  auto create = [&](const std::string& name) {
    NameLookup::Entry entry;
    std::optional<std::string> path = names.resolve(dir / name, &entry);
    EXPECT_TRUE(path.has_value());
    return openDocument(*path, entry, names, temporaries);
  };
  Opened<OutputFile> first = create("A.TXT");  // lists the directory
  ASSERT_NE(first, nullptr);
  Opened<OutputFile> second = create("B.TXT");
  Opened<OutputFile> third = create("C.TXT");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(first->close());
  second->discard();
  EXPECT_EQ(names.resolve(dir / "IN.DAT"), dir / "in.dat");
  EXPECT_EQ(names.resolve(dir / "a.txt"), dir / "A.TXT");
  EXPECT_EQ(names.resolve(dir / "b.txt"), dir / "b.txt");
  EXPECT_TRUE(third->close());
  EXPECT_EQ(names.resolve(dir / "c.txt"), dir / "C.TXT");
  EXPECT_EQ(names.listingsMade(), 1);
  // Another program's file still makes it list again.
  writeFile(dir / "other.txt", "x");
  EXPECT_EQ(names.resolve(dir / "OTHER.TXT"), dir / "other.txt");
  EXPECT_EQ(names.listingsMade(), 2);
}

}  // namespace
}  // namespace kestron
