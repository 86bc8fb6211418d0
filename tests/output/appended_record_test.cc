// A record appended under the file's lock stays revocable until it is kept:
// taken back, or when it could not be stored, the file is byte for byte as
// it was, whatever its rule cut for it.
#include "output/appended_record.h"

#include <gtest/gtest.h>

#include "platform/memory_host.h"

namespace kestron {
namespace {

// Cuts a trailing "#" and puts "+" before the record.
RecordJoin markRule(std::string_view tail, int64_t size) {
  bool marked = !tail.empty() && tail.back() == '#';
  return {marked ? size - 1 : -1, "+"};
}

struct Appending {
  MemoryHost host;
  std::unique_ptr<AppendedFile> file;
  explicit Appending(const std::string& before, FileFaults faults = {}) {
    host.addFile("F", before);
    host.faults["F"] = faults;
    file = host.appendFile("F").file;
  }
};

TEST(AppendedRecord, AKeptRecordStaysJoinedByTheRule) {
  for (const char* before : {"old#", "old", ""}) {
    Appending a(before);
    AppendedRecord record(*a.file, "rec", 8, markRule);
    ASSERT_TRUE(record.appended()) << before;
    record.keep();
    std::string kept = before;
    if (!kept.empty() && kept.back() == '#') kept.pop_back();
    EXPECT_EQ(a.host.file("F"), kept + "+rec") << before;
  }
}

TEST(AppendedRecord, ARecordTakenBackOrDroppedLeavesTheFileAsItWas) {
  for (const char* before : {"old#", "old", ""}) {
    {
      Appending a(before);
      AppendedRecord record(*a.file, "rec", 8, markRule);
      ASSERT_TRUE(record.appended());
      EXPECT_TRUE(record.takeBack());
      EXPECT_EQ(a.host.file("F"), before);
    }
    Appending dropped(before);
    { AppendedRecord record(*dropped.file, "rec", 8, markRule); }
    EXPECT_EQ(dropped.host.file("F"), before);
  }
}

TEST(AppendedRecord, ARecordThatCannotBeStoredOrJoinedLeavesTheFileAsItWas) {
  struct Case {
    const char* label;
    FileFaults faults;
    const char* reason;
  };
  FileFaults full;
  full.writeLimit = 2;
  FileFaults unreadable;
  unreadable.readErrorAt = 0;
  FileFaults unlocked;
  unlocked.refuseLock = true;
  const Case cases[] = {{"full", full, "No space left on device"},
                        {"unreadable end", unreadable, "Input/output error"},
                        {"no lock", unlocked, "No locks available"}};
  for (const Case& c : cases) {
    Appending a("old#", c.faults);
    AppendedRecord record(*a.file, "a longer record", 8, markRule);
    EXPECT_FALSE(record.appended()) << c.label;
    EXPECT_FALSE(record.leftBehind()) << c.label;
    EXPECT_EQ(record.failureReason(), c.reason) << c.label;
    EXPECT_EQ(a.host.file("F"), "old#") << c.label;
  }
  // A file that cannot be cut again keeps what was stored, and says so.
  FileFaults uncut = full;
  uncut.refuseTruncate = true;
  Appending a("old", uncut);
  AppendedRecord record(*a.file, "a longer record", 8, markRule);
  EXPECT_FALSE(record.appended());
  EXPECT_TRUE(record.leftBehind());
}

// A writer that took no lock may add bytes behind the record before it is
// taken back: they are never cut, and the record stays, told as such.
TEST(AppendedRecord, BytesAnotherWriterAddedBehindTheRecordAreNeverCut) {
  for (bool whole : {true, false}) {
    FileFaults faults;
    if (!whole) faults.writeLimit = 3;
    Appending a("old", faults);
    AppendedRecord record(*a.file, "rec", 8, markRule);
    if (!whole) {
      // The failed append was taken back at once, nobody writing behind it.
      EXPECT_FALSE(record.appended());
      EXPECT_FALSE(record.othersBehind());
      EXPECT_EQ(a.host.file("F"), "old");
      continue;
    }
    ASSERT_TRUE(record.appended());
    a.host.files["F"] += "other";
    EXPECT_FALSE(record.takeBack());
    EXPECT_TRUE(record.othersBehind());
    EXPECT_EQ(a.host.file("F"), "old+recother");
  }
}

// A mailbox record comes from a scratch file in pieces; while it is being
// appended, the note beside the mailbox says where it begins and ends; a
// record kept or taken back leaves no note.
TEST(AppendedRecord, AScratchRecordIsNotedWhileItIsAppended) {
  const std::string bytes(200 * 1024 + 5, 'r');
  for (bool keep : {true, false}) {
    MemoryHost host;
    host.addFile("BOX", "old");
    auto box = host.appendMailbox("BOX").file;
    auto scratch = host.scratchFile("BOX").file;
    ASSERT_TRUE(scratch->write(bytes));
    AppendedRecord record(*box, *scratch, static_cast<int64_t>(bytes.size()), 1234);
    ASSERT_TRUE(record.lock());
    ASSERT_TRUE(record.append(8, markRule));
    EXPECT_EQ(record.earlier().found, EarlierAppend::Found::Nothing);
    EXPECT_EQ(host.file("BOX"), "old+" + bytes);
    const std::string note = host.file(".BOX.kestron-append");
    EXPECT_TRUE(note.starts_with("kestron-append from 3 record 4 to " +
                                 std::to_string(4 + bytes.size()) +
                                 " check 00000000000004d2 before "))
        << note;
    if (keep) {
      record.keep();
      EXPECT_EQ(host.file("BOX"), "old+" + bytes);
    } else {
      EXPECT_TRUE(record.takeBack());
      EXPECT_EQ(host.file("BOX"), "old");
    }
    EXPECT_FALSE(host.hasFile(".BOX.kestron-append")) << keep;
  }
}

}  // namespace
}  // namespace kestron
