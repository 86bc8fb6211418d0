// The promises of the Host interface, checked over both hosts: the real
// disk (in a scratch directory, through the host of the system the tests
// are built for) and the virtual one. A run behaves the same on either, so
// whatever the tests of the run show on MemoryHost holds on the disk too.
// A Windows disk ignores case itself: two names that differ only in case
// are one file there, and the cases that need two are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/memory_host.h"
#include "platform/native_host.h"
#include "standard_streams.h"
#include "temp_directory.h"

namespace kestron {
namespace {

using Names = std::vector<std::string>;
using Lines = std::vector<std::optional<std::string>>;

// The real disk: names are made absolute inside a scratch directory.
class DiskWorld {
 public:
#ifdef _WIN32
  static constexpr bool kCaseSensitive = false;
  // Only a rename with POSIX semantics (Windows 10 on NTFS) replaces a
  // file that is open; older systems and wine refuse it.
  static constexpr bool kReplacesOpenFiles = false;
#else
  static constexpr bool kCaseSensitive = true;
  static constexpr bool kReplacesOpenFiles = true;
#endif
  Host& host() { return host_; }
  std::string name(const std::string& relative) const { return dir_ / relative; }
  // Puts a file on the disk under exactly this name, with its directories.
  void put(const std::string& relative, const std::string& content) {
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
      testing::makeDirectory(dir_ / relative.substr(0, slash));
    }
    testing::writeFile(dir_ / relative, content);
  }
  // The content of the file of exactly this name, if there is one.
  std::optional<std::string> stored(const std::string& relative) const {
    if (!testing::exists(dir_ / relative)) return std::nullopt;
    return testing::readFile(dir_ / relative);
  }
  // What `write` sends to the console.
  template <typename Write>
  std::string console(Write write) {
    testing::StandardOutputCapture capture;
    write(host_.console());
    return capture.finish();
  }
  // What `write` sends to standard output and to standard error.
  template <typename Write>
  std::pair<std::string, std::string> streams(Write write) {
    testing::StandardOutputCapture out;
    testing::StandardOutputCapture err(STDERR_FILENO);
    write(host_);
    std::string errors = err.finish();
    return {out.finish(), errors};
  }
  // What `write` does while standard output is a pipe nobody reads.
  template <typename Write>
  void withClosedStandardOutput(Write write) {
    testing::ClosedPipeOn closed(STDOUT_FILENO);
    testing::StandardOutputCapture err(STDERR_FILENO);
    write(host_);
  }
  Lines answers(const std::string& input, int calls) {
    testing::StandardInputFrom redirect(input);
    EXPECT_TRUE(redirect.ok());
    Lines lines;
    for (int i = 0; i < calls; ++i) lines.push_back(host_.readAnswerLine());
    return lines;
  }

 private:
  testing::TempDirectory dir_;
  NativeHost host_;
};

// The virtual disk: names are used as they are.
class MemoryWorld {
 public:
  static constexpr bool kCaseSensitive = true;
  static constexpr bool kReplacesOpenFiles = true;
  Host& host() { return host_; }
  std::string name(const std::string& relative) const { return relative; }
  void put(const std::string& relative, const std::string& content) {
    host_.addFile(relative, content);
  }
  std::optional<std::string> stored(const std::string& relative) const {
    if (!host_.hasFile(relative)) return std::nullopt;
    return host_.file(relative);
  }
  template <typename Write>
  std::string console(Write write) {
    host_.consoleOutput.clear();
    write(host_.console());
    return host_.consoleOutput;
  }
  template <typename Write>
  std::pair<std::string, std::string> streams(Write write) {
    host_.consoleOutput.clear();
    host_.errorOutput.clear();
    write(host_);
    return {host_.consoleOutput, host_.errorOutput};
  }
  template <typename Write>
  void withClosedStandardOutput(Write write) {
    host_.consoleLimit = 0;
    write(host_);
  }
  Lines answers(const std::string& input, int calls) {
    host_.standardInput = input;
    Lines lines;
    for (int i = 0; i < calls; ++i) lines.push_back(host_.readAnswerLine());
    return lines;
  }

 private:
  MemoryHost host_;
};

template <typename World>
class HostContract : public ::testing::Test {
 protected:
  Host& host() { return world.host(); }
  std::string name(const std::string& relative) const { return world.name(relative); }
  // Everything an input holds, read with one positioned read.
  static std::string readAll(InputFile& input) {
    std::string bytes(static_cast<size_t>(input.size()), '\0');
    int64_t n = input.readAt(0, reinterpret_cast<uint8_t*>(bytes.data()), input.size());
    bytes.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
    return bytes;
  }
  // Creates (or replaces) `relative` through the host with `content`.
  bool create(const std::string& relative, const std::string& content) {
    auto output = host().createFile(name(relative));
    return output && output->write(content) && output->close();
  }

  // Belongs to the fixture object, so files put by one test are gone in the next.
  World world;
};

class WorldNames {
 public:
  template <typename World>
  static std::string GetName(int) {
#ifdef _WIN32
    return std::is_same_v<World, DiskWorld> ? "WindowsHost" : "MemoryHost";
#else
    return std::is_same_v<World, DiskWorld> ? "DiskHost" : "MemoryHost";
#endif
  }
};

using Worlds = ::testing::Types<DiskWorld, MemoryWorld>;
TYPED_TEST_SUITE(HostContract, Worlds, WorldNames);

// --- Input files ----------------------------------------------------------

TYPED_TEST(HostContract, OpeningAnInputNeverCreatesOne) {
  this->world.put("Sub/real.dat", "x");
  // Three ways to miss: no such file, no such directory, and no such file in a directory that is
  // found under another case.
  for (const char* missing : {"MISSING.DAT", "NODIR/REAL.DAT", "SUB/OTHER.DAT"}) {
    EXPECT_EQ(this->host().openInput(this->name(missing)), nullptr) << missing;
  }
  EXPECT_EQ(this->host().openInput(""), nullptr);
  EXPECT_EQ(this->host().openInput(this->name("SUB")), nullptr);  // a directory
  // Stored names are compared exactly, so the typed and the lower spelling are both looked for,
  // and the new file in "Sub" under that directory's real name.
  for (const char* name : {"MISSING.DAT", "missing.dat", "NODIR", "Sub/OTHER.DAT"}) {
    EXPECT_EQ(this->world.stored(name), std::nullopt) << name;
  }
}

TYPED_TEST(HostContract, InputsAreFoundIgnoringCase) {
  this->world.put("Mail/thread.dat", "thread");
  this->world.put("low.dat", "low");
  struct Case {
    const char* typed;
    const char* content;
  };
  // The typed names differ from the stored ones in case, in the separator and by a leading "./".
  // The last one is already exact.
  const Case cases[] = {
      {"MAIL/THREAD.DAT", "thread"},
      {"mail\\Thread.Dat", "thread"},
      {"./LOW.DAT", "low"},
      {"low.dat", "low"},
  };
  for (const Case& c : cases) {
    auto input = this->host().openInput(this->name(c.typed));
    ASSERT_NE(input, nullptr) << c.typed;
    EXPECT_EQ(this->readAll(*input), c.content) << c.typed;
  }
}

TYPED_TEST(HostContract, NamesDifferingOnlyInCaseOpenTheExactOneElseTheLowest) {
  if (!TypeParam::kCaseSensitive) GTEST_SKIP() << "one file on a disk that ignores case";
  this->world.put("dup.dat", "lower");
  this->world.put("Dup.dat", "mixed");
  auto exact = this->host().openInput(this->name("dup.dat"));
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(this->readAll(*exact), "lower");
  // Neither is spelled "DUP.DAT": "Dup.dat" is the lower in byte order.
  auto lowest = this->host().openInput(this->name("DUP.DAT"));
  ASSERT_NE(lowest, nullptr);
  EXPECT_EQ(this->readAll(*lowest), "mixed");
}

TYPED_TEST(HostContract, PositionedReadsAndShortReadsAtTheEnd) {
  this->world.put("in.dat", "0123456789");
  auto input = this->host().openInput(this->name("IN.DAT"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 10);
  struct Case {
    int64_t offset;
    int64_t count;
    std::string bytes;  // what the read delivers; its length is the result
  };
  const Case cases[] = {
      {3, 4, "3456"}, {7, 16, "789"}, {0, 2, "01"}, {9, 1, "9"},
      {10, 4, ""},    {1000, 4, ""},  {-1, 4, ""},  {0, 0, ""},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so bytes left by an earlier read cannot make a later one look right.
    uint8_t buffer[16] = {};
    int64_t n = input->readAt(c.offset, buffer, c.count);
    EXPECT_EQ(n, static_cast<int64_t>(c.bytes.size())) << c.offset << "+" << c.count;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), c.bytes.size()), c.bytes);
  }
}

TYPED_TEST(HostContract, AnInputKeepsWhatItHadWhenOpened) {
  this->world.put("grow.dat", "abc");
  auto input = this->host().openInput(this->name("GROW.DAT"));
  ASSERT_NE(input, nullptr);
  if constexpr (TypeParam::kReplacesOpenFiles) {
    ASSERT_TRUE(this->create("grow.dat", "abcdefgh"));
  } else {
    auto grown = this->host().appendFile(this->name("GROW.DAT"));
    ASSERT_TRUE(grown && grown->append("defgh") && grown->close());
  }
  EXPECT_EQ(input->size(), 3);
  uint8_t buffer[8];
  EXPECT_EQ(input->readAt(3, buffer, 8), 0);
}

// --- Created files ---------------------------------------------------------

TYPED_TEST(HostContract, CreatingReplacesTheFileTheNameFinds) {
  this->world.put("result.txt", "old content that is longer than the new");
  ASSERT_TRUE(this->create("RESULT.TXT", "new"));
  EXPECT_EQ(this->world.stored("result.txt"), "new");
  EXPECT_EQ(this->world.stored("RESULT.TXT"), std::nullopt);
  // Created and closed without a write: empty.
  auto output = this->host().createFile(this->name("result.TXT"));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->close());
  // An empty string here means that the file exists and is empty. Had it been removed, there would
  // be no value.
  EXPECT_EQ(this->world.stored("result.txt"), "");
}

TYPED_TEST(HostContract, ANewFileGetsItsTypedNameInTheFoundDirectory) {
  // The old file is there only to bring the directory "Out" into being, in both worlds by the same
  // call.
  this->world.put("Out/old.txt", "x");
  ASSERT_TRUE(this->create("OUT\\RESULT.TXT", "line 1\r\n"));
  EXPECT_EQ(this->world.stored("Out/RESULT.TXT"), "line 1\r\n");
  EXPECT_EQ(this->world.stored("OUT/RESULT.TXT"), std::nullopt);
}

TYPED_TEST(HostContract, NamesThatCannotBeWrittenGiveNull) {
  this->world.put("folder/inside.txt", "x");
  this->world.put("notes.txt", "x");
  // Two names hold wildcards, one finds a directory, and one uses a file as if it were a
  // directory. Creating and appending must refuse the same names.
  for (const char* refused : {"OUT*.TXT", "OUT?.TXT", "FOLDER", "NOTES.TXT/X"}) {
    EXPECT_EQ(this->host().createFile(this->name(refused)), nullptr) << refused;
    EXPECT_EQ(this->host().appendFile(this->name(refused)), nullptr) << refused;
  }
  EXPECT_EQ(this->host().createFile(""), nullptr);
  EXPECT_EQ(this->world.stored("OUT*.TXT"), std::nullopt);
  EXPECT_EQ(this->world.stored("notes.txt"), "x");
}

TYPED_TEST(HostContract, ADocumentReplacesTheOldFileOnlyWhenClosedComplete) {
  this->world.put("doc.txt", "old");
  // Until it is closed the old file stands as it was.
  auto output = this->host().createFile(this->name("DOC.TXT"));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->write("new"));
  // What was written is not visible under the document's name yet, so a run that ends here loses
  // nothing of the old file.
  EXPECT_EQ(this->world.stored("doc.txt"), "old");
  EXPECT_TRUE(output->close());
  EXPECT_EQ(this->world.stored("doc.txt"), "new");
  // Given up, or dropped unclosed: the old file stays, nothing is left.
  auto given = this->host().createFile(this->name("DOC.TXT"));
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(given->write("abandoned"));
  given->discard();
  // Closing after a discard reports failure and must not bring the document into place.
  EXPECT_FALSE(given->close());
  {
    // The inner block ends the output's life without a close, which must count as giving it up.
    auto dropped = this->host().createFile(this->name("doc.txt"));
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->write("dropped"));
  }
  auto brandNew = this->host().createFile(this->name("NEW.TXT"));
  ASSERT_NE(brandNew, nullptr);
  brandNew->discard();
  EXPECT_EQ(this->world.stored("doc.txt"), "new");
  EXPECT_EQ(this->world.stored("NEW.TXT"), std::nullopt);
  // A working file left behind under a visible name would show in this list. The one document is
  // stored as "doc.txt", but a search gives names in upper case.
  EXPECT_EQ(this->host().findFiles(this->name("*")), Names{"DOC.TXT"});
}

// A run converting several files at once writes and finishes a document
// on a worker, and puts it in place (or gives it up) on its own thread.
TYPED_TEST(HostContract, ADocumentWrittenOnAnotherThreadIsPutInPlaceByItsOwn) {
  this->world.put("kept.txt", "old");
  this->world.put("doc.txt", "old");
  auto done = this->host().createFile(this->name("DOC.TXT"));
  auto given = this->host().createFile(this->name("KEPT.TXT"));
  ASSERT_NE(done, nullptr);
  ASSERT_NE(given, nullptr);
  std::thread worker([&] {
    EXPECT_TRUE(done->write("new "));
    EXPECT_TRUE(done->write("text"));
    EXPECT_TRUE(done->finish());
    EXPECT_TRUE(given->write("abandoned"));
    EXPECT_TRUE(given->finish());
  });
  worker.join();
  EXPECT_EQ(this->world.stored("doc.txt"), "old");
  EXPECT_TRUE(done->close());
  given->discard();
  EXPECT_EQ(this->world.stored("doc.txt"), "new text");
  EXPECT_EQ(this->world.stored("kept.txt"), "old");
  EXPECT_EQ(this->host().findFiles(this->name("*")), (Names{"DOC.TXT", "KEPT.TXT"}));
}

// Two names meet when they lead to one file, or to the one file either
// would create; they never meet otherwise.
TYPED_TEST(HostContract, PlacesTellWhichNamesMeet) {
  this->world.put("Sub/one.txt", "1");
  this->world.put("Sub/two.txt", "2");
  auto place = [this](const std::string& relative) {
    NameLook look = this->host().lookAt(this->name(relative));
    return this->host().placeOf(look);
  };
  EXPECT_EQ(place("SUB/ONE.TXT"), place("sub/one.txt"));
  EXPECT_EQ(place("SUB/NEW.TXT"), place("Sub/NEW.TXT"));
  EXPECT_NE(place("SUB/ONE.TXT"), place("SUB/TWO.TXT"));
  EXPECT_NE(place("SUB/NEW.TXT"), place("SUB/ONE.TXT"));
  EXPECT_NE(place("ONE.TXT"), place("SUB/ONE.TXT"));
  EXPECT_GE(this->host().processorCount(), 1);
}

// finish completes the writes and leaves the old file in place; close then
// puts the document there, discard gives it up.
TYPED_TEST(HostContract, AFinishedDocumentTakesItsNameOnlyWhenClosed) {
  this->world.put("doc.txt", "old");
  auto output = this->host().createFile(this->name("DOC.TXT"));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->write("new"));
  EXPECT_TRUE(output->finish());
  EXPECT_EQ(this->world.stored("doc.txt"), "old");
  EXPECT_TRUE(output->close());
  EXPECT_EQ(this->world.stored("doc.txt"), "new");
  auto given = this->host().createFile(this->name("DOC.TXT"));
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(given->write("given up"));
  EXPECT_TRUE(given->finish());
  given->discard();
  EXPECT_FALSE(given->close());
  EXPECT_EQ(this->world.stored("doc.txt"), "new");
  EXPECT_EQ(this->host().findFiles(this->name("*")), Names{"DOC.TXT"});
}

// An input that is there but cannot be opened says why; a missing one
// says nothing.
TYPED_TEST(HostContract, ARefusedInputSaysWhy) {
  this->world.put("folder/inside.txt", "x");
  NameLook directory = this->host().lookAt(this->name("FOLDER"));
  EXPECT_EQ(this->host().openLooked(directory), nullptr);
  EXPECT_EQ(directory.refused, NameLook::Refusal::System);
  EXPECT_EQ(directory.refusal, "Is a directory");
  NameLook missing = this->host().lookAt(this->name("MISSING.DAT"));
  EXPECT_EQ(this->host().openLooked(missing), nullptr);
  EXPECT_EQ(missing.refused, NameLook::Refusal::None);
}

// Two names have one identity exactly when they lead to one file.
TYPED_TEST(HostContract, IdentitiesTellFilesApartByWhereTheNamesLead) {
  this->world.put("in.dat", "x");
  this->world.put("other.dat", "x");
  this->world.put("Sub/in.dat", "x");
  auto identity = [this](const char* name) {
    NameLook look = this->host().lookAt(this->name(name));
    return this->host().identify(look);
  };
  ASSERT_TRUE(identity("IN.DAT"));
  for (const char* same : {"./IN.DAT", ".\\IN.DAT", "in.dat", "SUB/../IN.DAT"}) {
    EXPECT_EQ(identity(same), identity("IN.DAT")) << same;
  }
  EXPECT_NE(identity("OTHER.DAT"), identity("IN.DAT"));
  EXPECT_NE(identity("SUB/IN.DAT"), identity("IN.DAT"));
  EXPECT_EQ(identity("MISSING.DAT"), std::nullopt);
}

TYPED_TEST(HostContract, ARefusedOpenSaysWhy) {
  this->world.put("folder/inside.txt", "x");
  // These are the words the C library has for EISDIR. The virtual host has no such error from a
  // system and must still give the same text, so that messages agree on both.
  EXPECT_EQ(this->host().createFile(this->name("FOLDER")).reason, "Is a directory");
  EXPECT_EQ(this->host().appendFile(this->name("FOLDER")).reason, "Is a directory");
  // A name with "*" has no reason of the system's.
  EXPECT_EQ(this->host().createFile(this->name("A*.TXT")).reason, "");
}

TYPED_TEST(HostContract, AnInputTellsItsLengthNowAndWhyAReadFailed) {
  this->world.put("in.dat", "abc");
  auto input = this->host().openInput(this->name("IN.DAT"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->currentSize(), 3);
  // No read has failed so far, so there is no reason to give.
  EXPECT_EQ(input->failureReason(), "");
}

TYPED_TEST(HostContract, DirectoriesAreFoundIgnoringCase) {
  this->world.put("Sub/Inner/file.dat", "x");
  // A slash or backslash at the end and a "." in the middle do not change which directory is
  // meant.
  for (const char* name : {"SUB", "sub/", "SUB/INNER", "Sub\\inner\\", "SUB/./INNER/"}) {
    EXPECT_TRUE(this->host().directoryExists(this->name(name))) << name;
  }
  // The second name leads to a file that exists. A slash behind it does not make it a directory.
  for (const char* name : {"NODIR/", "SUB/INNER/FILE.DAT/", "SUB/OTHER"}) {
    EXPECT_FALSE(this->host().directoryExists(this->name(name))) << name;
  }
}

TYPED_TEST(HostContract, ASearchTellsTheSpellingsOfANameThatDifferOnlyInCase) {
  if (!TypeParam::kCaseSensitive) GTEST_SKIP() << "one file on a disk that ignores case";
  for (const char* file :
       {"mail.dat", "Mail.dat", "MAIL.DAT", "note.dat", "NOTE.dat", "one.dat"}) {
    this->world.put(file, file);
  }
  std::vector<FoundFile> found = this->host().findMatches(this->name("*.DAT"));
  ASSERT_EQ(found.size(), 3u);
  // The spelling opened comes first: the exact one, else the lowest.
  EXPECT_EQ(found[0].name, "MAIL.DAT");
  EXPECT_EQ(found[0].spellings, (Names{"MAIL.DAT", "Mail.dat", "mail.dat"}));
  EXPECT_EQ(found[1].name, "NOTE.DAT");
  EXPECT_EQ(found[1].spellings, (Names{"NOTE.dat", "note.dat"}));
  EXPECT_EQ(found[2].name, "ONE.DAT");
  EXPECT_EQ(found[2].spellings, Names{});
  for (const FoundFile& file : found) {
    if (file.spellings.empty()) continue;
    auto input = this->host().openInput(this->name(file.name));
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(this->readAll(*input), file.spellings.front());
  }
}

// --- Appended files --------------------------------------------------------

TYPED_TEST(HostContract, AppendingCutsOnlyWhenAskedThenWritesAtTheEnd) {
  struct Case {
    const char* before;  // nullptr: no file yet
    int64_t cutTo;       // -1: no cut
    const char* after;
  };
  // An example: "one\r\n\x1A" has 6 bytes. Cutting to 5 removes the last byte, and the new line
  // follows directly behind "one\r\n".
  const Case cases[] = {
      {nullptr, -1, "new\r\n"},
      {nullptr, 3, "new\r\n"},
      {"one\r\n", -1, "one\r\nnew\r\n"},
      {"one\r\n\x1A", 5, "one\r\nnew\r\n"},
      {"one\r\n\x1A\x1A\x1A", 5, "one\r\nnew\r\n"},
      {"one\r\n", 5, "one\r\nnew\r\n"},    // cutting at the end cuts nothing
      {"one\r\n", 100, "one\r\nnew\r\n"},  // nor does cutting behind it
      {"\x1A", 0, "new\r\n"},
      {"", 0, "new\r\n"},
  };
  int round = 0;
  for (const Case& c : cases) {
    // A fresh name each round, found ignoring case.
    std::string stored = "index" + std::to_string(++round) + ".lst";
    std::string typed = "INDEX" + std::to_string(round) + ".LST";
    if (c.before) this->world.put(stored, c.before);
    // A file that does not exist yet gets the name as typed, so the stored spelling is used for
    // it. Otherwise the check at the end of the round would look for the wrong name.
    auto output = this->host().appendFile(this->name(c.before ? typed : stored));
    ASSERT_NE(output, nullptr);
    // The lock is held over asking the size, cutting and appending, so that another writer using
    // it cannot add bytes between the size and the cut.
    ASSERT_TRUE(output->lock());
    EXPECT_EQ(output->size(), c.before ? static_cast<int64_t>(std::strlen(c.before)) : 0);
    if (c.cutTo >= 0) {
      // ftruncate by itself lengthens a shorter file with zero bytes. Here a cut to 100 in a file
      // of 5 bytes must succeed and change nothing.
      EXPECT_TRUE(output->truncate(c.cutTo));
    }
    EXPECT_TRUE(output->append("new"));
    EXPECT_TRUE(output->append("\r\n"));
    output->unlock();
    EXPECT_TRUE(output->close());
    EXPECT_EQ(this->world.stored(stored), c.after)
        << "cut to " << c.cutTo << " of " << (c.before ? c.before : "no file");
    EXPECT_EQ(this->world.stored(typed), std::nullopt);
  }
}

TYPED_TEST(HostContract, AnAppendedFileReadsItsEndAsItIsNow) {
  this->world.put("index.lst", "abc\r\n");
  auto output = this->host().appendFile(this->name("INDEX.LST"));
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(output->append("de"));
  // The size follows the file, 5 bytes and 2 more, unlike that of an input, which stays as it was
  // on opening. From offset 3 that leaves 4 bytes to read.
  EXPECT_EQ(output->size(), 7);
  uint8_t buffer[8] = {};
  EXPECT_EQ(output->readAt(3, buffer, 8), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "\r\nde");
  EXPECT_EQ(output->readAt(7, buffer, 8), 0);
}

// A run that appends nothing creates nothing; the first lock creates the
// file, for an index as for a mailbox.
TYPED_TEST(HostContract, AMissingAppendedFileIsCreatedByItsFirstLock) {
  for (bool mailbox : {false, true}) {
    const std::string name = mailbox ? "BOX" : "INDEX.LST";
    auto output = mailbox ? this->host().appendMailbox(this->name(name))
                          : this->host().appendFile(this->name(name));
    ASSERT_NE(output, nullptr) << name;
    EXPECT_EQ(output->size(), 0) << name;
    EXPECT_EQ(this->world.stored(name), std::nullopt) << name;
    ASSERT_TRUE(output->lock()) << name;
    output->unlock();
    EXPECT_TRUE(output->close()) << name;
    EXPECT_EQ(this->world.stored(name), "") << name;
  }
}

// A mailbox's note is a hidden file beside it, read back as written and
// removed; the index keeps none.
TYPED_TEST(HostContract, AMailboxKeepsItsNoteBesideItTheIndexNone) {
  this->world.put("BOX", "From x\n\n");
  auto box = this->host().appendMailbox(this->name("BOX"));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->lock());
  std::string note;
  ASSERT_TRUE(box->readNote(note));
  EXPECT_EQ(note, "");
  ASSERT_TRUE(box->writeNote("first note\n"));
  ASSERT_TRUE(box->writeNote("note\n"));
  EXPECT_EQ(this->world.stored(".BOX.kestron-append"), "note\n");
  ASSERT_TRUE(box->readNote(note));
  EXPECT_EQ(note, "note\n");
  EXPECT_TRUE(box->removeNote());
  EXPECT_EQ(this->world.stored(".BOX.kestron-append"), std::nullopt);
  box->unlock();
  EXPECT_TRUE(box->close());

  auto index = this->host().appendFile(this->name("INDEX.LST"));
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->writeNote("note\n"));
  EXPECT_TRUE(index->readNote(note));
  EXPECT_EQ(note, "");
  EXPECT_EQ(this->world.stored(".INDEX.LST.kestron-append"), std::nullopt);
}

// A scratch file gives back what was written, from any offset.
TYPED_TEST(HostContract, AScratchFileReadsBackWhatWasWritten) {
  auto scratch = this->host().scratchFile(this->name("BOX"));
  ASSERT_NE(scratch, nullptr) << scratch.reason;
  std::string written;
  for (int piece = 0; piece < 40; ++piece) {
    std::string bytes(3000 + piece, static_cast<char>('a' + piece % 26));
    ASSERT_TRUE(scratch->write(bytes));
    written += bytes;
  }
  std::string back(written.size(), '\0');
  EXPECT_EQ(scratch->readAt(0, reinterpret_cast<uint8_t*>(back.data()),
                            static_cast<int64_t>(back.size())),
            static_cast<int64_t>(written.size()));
  EXPECT_EQ(back, written);
  uint8_t tail[10];
  auto size = static_cast<int64_t>(written.size());
  EXPECT_EQ(scratch->readAt(size - 4, tail, 10), 4);
  EXPECT_EQ(scratch->readAt(size, tail, 10), 0);
  EXPECT_EQ(scratch->failureReason(), "");
  // It stands under no name: nothing the directory lists.
  EXPECT_EQ(this->host().findFiles(this->name("*")), Names{});
}

TYPED_TEST(HostContract, TwoAppendersBothWriteAtTheEnd) {
  this->world.put("index.lst", "a\r\n");
  auto first = this->host().appendFile(this->name("INDEX.LST"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->append("b\r\n"));
  {
    auto other = this->host().appendFile(this->name("index.LST"));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->append("c\r\n"));
    EXPECT_TRUE(other->close());
  }
  // The first writer left off at byte 6, but the other has added 3 bytes since. Writing at a
  // remembered place would destroy "c\r\n", so the end has to be found anew for each append.
  EXPECT_TRUE(first->append("d\r\n"));
  EXPECT_TRUE(first->close());
  EXPECT_EQ(this->world.stored("index.lst"), "a\r\nb\r\nc\r\nd\r\n");
}

// --- Same file -------------------------------------------------------------

TYPED_TEST(HostContract, SameFileComparesTheFilesTheNamesFind) {
  this->world.put("in.dat", "x");
  this->world.put("other.dat", "x");
  this->world.put("Sub/in.dat", "x");
  const std::string in = this->name("IN.DAT");
  struct Case {
    const char* other;
    bool same;
  };
  const Case cases[] = {
      {"IN.DAT", true},      {"./IN.DAT", true},        {".\\IN.DAT", true},
      {"in.dat", true},      {"SUB\\..\\IN.DAT", true}, {"OTHER.DAT", false},
      {"SUB/IN.DAT", false}, {"MISSING.DAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(this->host().sameFile(in, this->name(c.other)), c.same) << c.other;
  }
  const std::string missing = this->name("MISSING.DAT");
  EXPECT_FALSE(this->host().sameFile(missing, missing));
  EXPECT_FALSE(this->host().sameFile("", ""));
}

// --- Directory search -------------------------------------------------------

TYPED_TEST(HostContract, FindsRegularVisibleFilesOnceUpperCasedAndSorted) {
  for (const char* file :
       {"b.dat", "A.DAT", "c.Dat", "ab.dat", "low.dat", "Dup.dat", "DUP.DAT",
        ".hidden.dat", "notes.txt", "folder.dat/inner.dat", "Sub/z.dat", "Sub/y.txt"}) {
    this->world.put(file, "x");
  }
  struct Case {
    const char* pattern;
    Names expected;
  };
  const Names dat = {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LOW.DAT"};
  const Case cases[] = {
      {"*.DAT", dat},
      {"*.dat", dat},
      {"?.DAT", {"A.DAT", "B.DAT", "C.DAT"}},
      {"??.DAT", {"AB.DAT"}},
      {"A*", {"A.DAT", "AB.DAT"}},
      {"*", {"A.DAT", "AB.DAT", "B.DAT", "C.DAT", "DUP.DAT", "LOW.DAT", "NOTES.TXT"}},
      {"NOTES.TXT", {"NOTES.TXT"}},
      {"sub/*", {"Y.TXT", "Z.DAT"}},
      {"SUB\\*.DAT", {"Z.DAT"}},
      {"FOLDER.DAT/*", {"INNER.DAT"}},
      {"*.XYZ", {}},
      {"NODIR/*.DAT", {}},
      {"NOTES.TXT/*", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(this->host().findFiles(this->name(c.pattern)), c.expected) << c.pattern;
  }
}

TYPED_TEST(HostContract, EveryNameFoundOpens) {
  this->world.put("low.dat", "low");
  this->world.put("Sub/Mixed.Dat", "mixed");
  EXPECT_EQ(this->host().findFiles(this->name("*.DAT")), Names{"LOW.DAT"});
  auto low = this->host().openInput(this->name("LOW.DAT"));
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(this->readAll(*low), "low");
  // The search leaves out the directory, so the caller has to put "SUB/" in front again before
  // opening what it found.
  EXPECT_EQ(this->host().findFiles(this->name("SUB/*.DAT")), Names{"MIXED.DAT"});
  auto mixed = this->host().openInput(this->name("SUB/MIXED.DAT"));
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(this->readAll(*mixed), "mixed");
}

// --- Console and answer lines ----------------------------------------------

TYPED_TEST(HostContract, TheConsoleReceivesEveryByteAndStaysOpen) {
  bool wrote = false;
  bool closed = false;
  // console() returns only the text shown, so the results of the calls come out through the
  // captured variables. They are checked afterwards, when failure messages no longer land in the
  // captured output.
  std::string shown = this->world.console([&](OutputFile& console) {
    // The length is given because the NUL would otherwise end the string after "x".
    wrote = console.write("KESTRON\r\n") && console.write(std::string("x\0\x1A", 3));
    closed = console.close();
    // The write stands first, so it is carried out even if an earlier one has failed.
    wrote = console.write("!") && wrote;  // closing it ends nothing
  });
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(closed);
  // 9 bytes for the first write, 3 for the second and 1 for the "!" make 13.
  EXPECT_EQ(shown, std::string("KESTRON\r\nx\0\x1A!", 13));
}

// A console that is a file or a pipe takes the program's bytes as they
// are: it is no terminal and shows no UTF-8 of its own.
TYPED_TEST(HostContract, AConsoleOnAPipeIsNoTerminal) {
  ConsoleTraits output{true, true};
  ConsoleTraits error{true, true};
  this->world.streams([&](Host& host) {
    output = host.consoleTraits(StandardStream::Output);
    error = host.consoleTraits(StandardStream::Error);
  });
  EXPECT_FALSE(output.terminal);
  EXPECT_FALSE(output.utf8);
  EXPECT_FALSE(error.terminal);
  EXPECT_FALSE(error.utf8);
}

TYPED_TEST(HostContract, StandardOutputIsLentToOneDocumentAfterAnother) {
  int64_t counted[3] = {0, 0, 0};
  bool closed[3] = {false, false, false};
  auto [out, err] = this->world.streams([&](Host& host) {
    ASSERT_TRUE(host.errorConsole().write("KESTRON\r\n"));
    const char* parts[] = {"first\r\n", "second", "third\r\n"};
    for (int i = 0; i < 3; ++i) {
      Opened<StreamDocument> document = host.standardOutputDocument();
      ASSERT_TRUE(document) << i;
      EXPECT_TRUE(document->write(parts[i]));
      counted[i] = document->bytesWritten();
      // A document given up keeps what it wrote: there is no taking it back.
      if (i == 1) {
        document->discard();
      } else {
        closed[i] = document->close();
      }
    }
    ASSERT_TRUE(host.errorConsole().write("done\r\n"));
  });
  EXPECT_EQ(out, "first\r\nsecondthird\r\n");
  EXPECT_EQ(err, "KESTRON\r\ndone\r\n");
  EXPECT_EQ(counted[0], 7);
  EXPECT_EQ(counted[1], 6);
  EXPECT_TRUE(closed[0] && closed[2]);
}

TYPED_TEST(HostContract, AStandardOutputThatFailedIsLentToNoFurtherDocument) {
  this->world.withClosedStandardOutput([](Host& host) {
    Opened<StreamDocument> first = host.standardOutputDocument();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->write("bytes nobody reads"));
    EXPECT_FALSE(first->write("more"));
    EXPECT_EQ(first->bytesWritten(), 0);
    EXPECT_FALSE(first->close());
    EXPECT_EQ(first->failureReason(), "Broken pipe");
    Opened<StreamDocument> second = host.standardOutputDocument();
    EXPECT_FALSE(second);
    EXPECT_EQ(second.reason, "Broken pipe");
    // Standard error goes on.
    EXPECT_TRUE(host.errorConsole().write("**ERROR**\r\n"));
  });
}

TYPED_TEST(HostContract, AStandardOutputThatIsNoFileIsNoFileItCouldBeSameAs) {
  this->world.put("a.dat", "x");
  this->world.streams([&](Host& host) {
    NameLook output = host.lookAtStandardOutput();
    NameLook input = host.lookAt(this->name("A.DAT"));
    EXPECT_FALSE(host.sameLooked(output, input));
    EXPECT_FALSE(host.sameLooked(input, output));
  });
}

TYPED_TEST(HostContract, AnswerLinesComeWithoutTheirLineEnds) {
  struct Case {
    const char* input;
    Lines lines;
  };
  const Case cases[] = {
      {"y\r\nn\n\r\n\nlast", {"y", "n", "", "", "last", std::nullopt}},
      {" N \r\n", {" N ", std::nullopt, std::nullopt}},
      {"a\rb\n\r\r\n", {"a\rb", "\r", std::nullopt}},
      {"", {std::nullopt, std::nullopt}},
      {"\n", {"", std::nullopt}},
      {"end\r", {"end\r", std::nullopt}},  // a CR kept where no LF follows
  };
  for (const Case& c : cases) {
    // A new world for each case, because the host of the case before has already come to the end
    // of its input.
    TypeParam fresh;
    // The number of expected entries is also the number of calls. Each list ends with nullopt, so
    // the end of the input is tested in each case too.
    EXPECT_EQ(fresh.answers(c.input, static_cast<int>(c.lines.size())), c.lines)
        << c.input;
  }
}

}  // namespace
}  // namespace kestron
