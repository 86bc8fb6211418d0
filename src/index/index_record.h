// IndexRecord is one line of the index file: input name, type name, three
// texts and the message count, joined by ";" with no quoting. A single item
// ends in "   1"; a thread's count is right-aligned in four positions.
#ifndef KESTRON_INDEX_INDEX_RECORD_H_
#define KESTRON_INDEX_INDEX_RECORD_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/text_writer.h"

namespace kestron {

struct IndexRecord {
  std::string_view inputName;
  std::string_view typeName;
  std::string_view text1;
  std::string_view text2;
  std::string_view text3;
  // The thread's message count; absent for a single item.
  std::optional<int32_t> threadCount;
};

void writeIndexRecord(TextWriter& index, const IndexRecord& record);

}  // namespace kestron

#endif  // KESTRON_INDEX_INDEX_RECORD_H_
