#include "platform/posix/name_lookup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/wildcard_match.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using testing::CurrentDirectory;
using testing::makeDirectory;
using testing::TempDirectory;
using testing::writeFile;

// A tree with mixed-case names:
//   Sub/Deeper/file.txt, Sub/data.DAT, In.dat, in.dat, iN.Dat, plain
class NameLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    makeDirectory(dir / "Sub");
    makeDirectory(dir / "Sub/Deeper");
    writeFile(dir / "Sub/Deeper/file.txt", "x");
    writeFile(dir / "Sub/data.DAT", "x");
    writeFile(dir / "In.dat", "x");
    writeFile(dir / "in.dat", "x");
    writeFile(dir / "iN.Dat", "x");
    writeFile(dir / "plain", "x");
  }
  std::string resolved(const std::string& typed) {
    return resolveName(dir / typed).value_or("<none>");
  }
  TempDirectory dir;
};

TEST_F(NameLookupTest, ResolvesEachComponentIgnoringCase) {
  struct Case {
    const char* typed;
    const char* expected;  // relative to the scratch directory
  };
  const Case cases[] = {
      {"SUB/DEEPER/FILE.TXT", "Sub/Deeper/file.txt"},
      {"sub/deeper/File.Txt", "Sub/Deeper/file.txt"},
      {"SUB\\DEEPER\\FILE.TXT", "Sub/Deeper/file.txt"},
      {"SUB\\DATA.DAT", "Sub/data.DAT"},
      {"SUB/DEEPER", "Sub/Deeper"},
      {"PLAIN", "plain"},
      // An exact name wins over other spellings; else the lowest in byte
      // order of the entries equal ignoring case ("In.dat" < "iN.Dat" <
      // "in.dat").
      {"in.dat", "in.dat"},
      {"iN.Dat", "iN.Dat"},
      {"IN.DAT", "In.dat"},
      {"IN.dAT", "In.dat"},
      // "." and ".." are kept, the rest still resolved.
      {"SUB/./DEEPER/../DATA.DAT", "Sub/./Deeper/../data.DAT"},
      {"SUB/../PLAIN", "Sub/../plain"},
      // Repeated separators count as one; a trailing one is kept.
      {"SUB//DEEPER\\\\FILE.TXT", "Sub/Deeper/file.txt"},
      {"SUB/DEEPER/", "Sub/Deeper/"},
      {"SUB\\", "Sub/"},
      // Missing: the missing component and all behind it stay as typed, in
      // the directory that was found.
      {"SUB/NEW.TXT", "Sub/NEW.TXT"},
      {"SUB/DEEPER/NEW.TXT", "Sub/Deeper/NEW.TXT"},
      {"NODIR/FILE.TXT", "NODIR/FILE.TXT"},
      {"NODIR\\SUB\\PLAIN", "NODIR/SUB/PLAIN"},
      // A file is not a directory: nothing below it is found.
      {"PLAIN/X", "plain/X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolved(c.typed), dir / c.expected) << c.typed;
  }
}

TEST_F(NameLookupTest, RelativeNamesStartInTheCurrentDirectory) {
  CurrentDirectory here(dir.path());
  EXPECT_EQ(resolveName("SUB\\DEEPER\\FILE.TXT"), "Sub/Deeper/file.txt");
  EXPECT_EQ(resolveName("PLAIN"), "plain");
  EXPECT_EQ(resolveName("./PLAIN"), "./plain");
  EXPECT_EQ(resolveName(".\\SUB\\NEW.TXT"), "./Sub/NEW.TXT");
  EXPECT_EQ(resolveName("NEW.TXT"), "NEW.TXT");
  EXPECT_EQ(resolveName("."), ".");
}

TEST_F(NameLookupTest, AbsoluteNamesStartAtTheRoot) {
  EXPECT_EQ(resolveName("/"), "/");
  EXPECT_EQ(resolveName("\\"), "/");
  // The scratch directory itself lies under /tmp, so its upper-case
  // spelling leads back to it as long as /tmp holds no other spelling.
  std::string upper = dir.path();
  for (char& c : upper) c = upperAscii(c);
  if (!testing::exists("/TMP")) {
    EXPECT_EQ(resolveName(upper + "\\SUB\\DATA.DAT"), dir / "Sub/data.DAT");
  }
}

TEST(NameLookup, RejectsEmptyNamesAndNamesWithByteZero) {
  EXPECT_EQ(resolveName(""), std::nullopt);
  EXPECT_EQ(resolveName(std::string("IN\0.DAT", 7)), std::nullopt);
}

TEST(NameLookup, SplitsBeforeTheLastComponent) {
  struct Case {
    const char* name;
    const char* directory;
    const char* last;
  };
  const Case cases[] = {
      {"*.DAT", "", "*.DAT"},
      {"SUB/*.DAT", "SUB/", "*.DAT"},
      {"SUB\\IN?.DAT", "SUB\\", "IN?.DAT"},
      {"A/B\\C", "A/B\\", "C"},
      {"A\\B/C", "A\\B/", "C"},
      {"/X", "/", "X"},
      {"SUB/", "SUB/", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    NameParts parts = splitLastComponent(c.name);
    EXPECT_EQ(parts.directory, c.directory) << c.name;
    EXPECT_EQ(parts.last, c.last) << c.name;
  }
}

// What a lookup tells of the entry it resolved stands in for a stat the
// disk host no longer makes, so it must never claim more than it saw: a
// file under another spelling, behind a missing directory or named with a
// trailing separator is unknown, and only a name looked at directly is
// missing or present.
TEST_F(NameLookupTest, TellsWhatItSawOfTheResolvedEntry) {
  using State = NameLookup::Entry::State;
  ASSERT_EQ(::symlink("plain", (dir / "link").c_str()), 0);
  struct Case {
    const char* typed;
    State state;
    bool regular;  // when Present: a regular file, not a link
  };
  const Case cases[] = {
      {"plain", State::Present, true},          {"In.dat", State::Present, true},
      {"IN.DAT", State::Unknown, false},  // found as In.dat in the listing
      {"link", State::Present, false},          {"Sub", State::Present, false},
      {"new.txt", State::Missing, false},       {"SUB/NEW.TXT", State::Missing, false},
      {"nodir/new.txt", State::Unknown, false}, {"Sub/", State::Unknown, false},
      {"Sub/..", State::Unknown, false},
  };
  for (const Case& c : cases) {
    NameLookup names;
    for (int round = 0; round < 2; ++round) {  // a kept listing tells alike
      NameLookup::Entry entry;
      std::optional<std::string> path = names.resolve(dir / c.typed, &entry);
      ASSERT_TRUE(path) << c.typed;
      EXPECT_EQ(entry.state, c.state) << c.typed << " round " << round;
      if (entry.state != State::Present) continue;
      struct stat seen;
      ASSERT_EQ(::lstat(path->c_str(), &seen), 0) << c.typed;
      EXPECT_EQ(entry.info.st_ino, seen.st_ino) << c.typed;
      EXPECT_EQ(S_ISREG(entry.info.st_mode), c.regular) << c.typed;
    }
  }
}

TEST_F(NameLookupTest, ListsADirectoryWithoutDotEntries) {
  auto names = listDirectory(dir / "Sub");
  ASSERT_TRUE(names.has_value());
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"Deeper", "data.DAT"}));
  EXPECT_EQ(listDirectory(dir / "missing"), std::nullopt);
  EXPECT_EQ(listDirectory(dir / "plain"), std::nullopt);
}

TEST(NameLookup, JoinsWithOneSeparator) {
  EXPECT_EQ(joinPath("", "A"), "A");
  EXPECT_EQ(joinPath("/", "A"), "/A");
  EXPECT_EQ(joinPath("D", "A"), "D/A");
  EXPECT_EQ(joinPath("D/", "A"), "D/A");
}

}  // namespace
}  // namespace kestron
