// The index file alone, over fuzzed existing contents: the first byte says
// how many records are appended (and whether the file exists), the second
// how long the old content is; the old content and the record texts follow.
// The append point must be the end-of-file rule's, worked out separately;
// an index that gets no record stays exactly as it was; otherwise the file
// is its kept old bytes followed by exactly the records written.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "index/index_file.h"
#include "index/index_record.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"

namespace {

namespace fz = kestron::fuzzing;
using fz::check;

std::string expectedLine(const kestron::IndexRecord& r) {
  // A CR or LF in the file name shows as "?".
  std::string name(r.inputName);
  for (char& c : name) {
    if (c == '\r' || c == '\n') c = '?';
  }
  std::string line = name + ";" + std::string(r.typeName) + ";" + std::string(r.text1) +
                     ";" + std::string(r.text2) + ";" + std::string(r.text3) + ";";
  if (!r.threadCount) return line + "   1\r\n";
  std::string count = std::to_string(*r.threadCount);
  if (count.size() < 4) count.insert(0, 4 - count.size(), ' ');
  return line + count + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource source(data, size);
  const uint8_t plan = source.byte();
  const size_t oldLength = source.u16() % 600;
  const bool exists = (plan & 0x80) == 0;
  const std::string before(exists ? source.take(oldLength) : std::string_view());

  const size_t tailLength = before.size() < 128 ? before.size() : 128;
  const int64_t start =
      kestron::appendStart(std::string_view(before).substr(before.size() - tailLength),
                           static_cast<int64_t>(before.size()));
  const size_t keep = fz::appendPoint(before);
  check(start == (keep == before.size() ? -1 : static_cast<int64_t>(keep)),
        "appending starts at the end-of-file rule's point");

  kestron::MemoryHost host;
  if (exists) host.addFile("INDEX.LST", before);
  std::string written;
  {
    kestron::Opened<kestron::IndexFile> index = kestron::openIndexFile(host, "INDEX.LST");
    check(index != nullptr, "the index opens");
    const size_t records = plan & 3;
    for (size_t r = 0; r < records; ++r) {
      const std::string_view texts[4] = {
          source.take(source.byte() % 16), source.take(source.byte() % 16),
          source.take(source.byte() % 16), source.take(source.byte() % 16)};
      kestron::IndexRecord record{texts[0], "Forum thread", texts[1],
                                  texts[2], texts[3],       std::nullopt};
      if (plan & 4) record.threadCount = static_cast<int32_t>(source.u16() % 3001);
      check(index->appendAndKeep(kestron::indexLine(record)), "the line is stored");
      written += expectedLine(record);
    }
    check(index->close(), "the index closes");
  }
  // A missing index that gets no record is not created.
  check(host.hasFile("INDEX.LST") == (exists || !written.empty()),
        "the index exists after the run when it did or got a record");
  const std::string after = host.file("INDEX.LST");
  if (written.empty()) {
    check(after == before, "an index that gets no record is left alone");
  } else {
    // A last line left open gets its line end before the first record.
    const bool open = keep > 0 && before[keep - 1] != '\n';
    check(after == before.substr(0, keep) + (open ? "\r\n" : "") + written,
          "the kept old bytes, then exactly the records written");
  }
  return 0;
}
