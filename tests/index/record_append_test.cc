// A record appended whole behind an empty line, or not at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "index/record_append.h"
#include "platform/memory_host.h"

namespace kestron {
namespace {

TEST(RecordAppend, ARecordGoesWholeBehindAnEmptyLineOrNotAtAll) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"", "From r\n\n"},
      {"x\n\n", "x\n\nFrom r\n\n"},
      {"x\n", "x\n\nFrom r\n\n"},
      {"x", "x\n\nFrom r\n\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("BOX", c.before);
    std::unique_ptr<AppendedFile> box = host.appendFile("BOX").file;
    RecordAppend record(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
    record.write("From r\n");
    record.write("\n");
    EXPECT_TRUE(record.close());
    EXPECT_EQ(host.files["BOX"], c.after);
  }
  // A disk without room for the whole record keeps the file as it was.
  MemoryHost host;
  host.addFile("BOX", "old\n\n");
  host.faults["BOX"].writeLimit = 5;
  std::unique_ptr<AppendedFile> box = host.appendFile("BOX").file;
  RecordAppend record(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
  record.write(std::string(100, 'x'));
  EXPECT_FALSE(record.close());
  EXPECT_EQ(host.files["BOX"], "old\n\n");
  // A record given up leaves nothing.
  RecordAppend dropped(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
  dropped.write("From r\n");
  dropped.discard();
  EXPECT_TRUE(dropped.close());
  EXPECT_EQ(host.files["BOX"], "old\n\n");
}

}  // namespace
}  // namespace kestron
