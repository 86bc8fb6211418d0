// IndexRecord is one line of the index file: input name, type name, three
// texts and the message count, joined by ";" with no quoting. A single item
// ends in "   1"; a thread's count is right-aligned in four positions. Each
// item kind fills the three texts from its own fields.
#ifndef KESTRON_INDEX_INDEX_RECORD_H_
#define KESTRON_INDEX_INDEX_RECORD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "output/code_page_437.h"

namespace kestron {

struct StoreHeader;
struct EmailItem;
struct ForumMessageItem;
struct EnsStoryItem;
struct DisplayArticleItem;

// The texts are views into the header and the item it was made from.
struct IndexRecord {
  std::string_view inputName;
  std::string_view typeName;
  std::string_view text1;
  std::string_view text2;
  std::string_view text3;
  // The thread's message count; absent for a single item.
  std::optional<int32_t> threadCount;
};

// E-mail: section, forum, the message's own subject.
IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const EmailItem& item);
// Forum message: its forum and section (from behind its recipients), the
// subject.
IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const ForumMessageItem& item);
// ENS story: the header's forum, then the story's two strings.
IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const EnsStoryItem& item);
// Display article: section, forum and subject of the header.
IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const DisplayArticleItem& item);
// Forum thread: forum, section, subject and the message count.
IndexRecord threadIndexRecord(std::string_view inputName, const StoreHeader& header,
                              int32_t messageCount);

// The record's line, line end included, in `encoding`, to be appended in
// one piece: a thread's as the template line, a single item's as text. A
// CR or LF in the input name is written as "?".
std::string indexLine(const IndexRecord& record,
                      OutputEncoding encoding = OutputEncoding::CodePage437);

}  // namespace kestron

#endif  // KESTRON_INDEX_INDEX_RECORD_H_
