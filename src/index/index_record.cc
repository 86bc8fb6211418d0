#include "index/index_record.h"

#include "output/string_sink.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/single_items.h"
#include "store/store_header.h"

namespace kestron {

IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const EmailItem& item) {
  return {inputName,          itemTypeName(header.itemType),
          header.sectionName, header.forumName,
          item.block.subject, std::nullopt};
}

IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const ForumMessageItem& item) {
  return {inputName,          itemTypeName(header.itemType),
          item.forumName,     item.sectionName,
          item.block.subject, std::nullopt};
}

IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const EnsStoryItem& item) {
  return {inputName,         itemTypeName(header.itemType),
          header.forumName,  item.firstString,
          item.secondString, std::nullopt};
}

IndexRecord indexRecordOf(std::string_view inputName, const StoreHeader& header,
                          const DisplayArticleItem& /*item*/) {
  return {inputName,          itemTypeName(header.itemType),
          header.sectionName, header.forumName,
          header.subject,     std::nullopt};
}

IndexRecord threadIndexRecord(std::string_view inputName, const StoreHeader& header,
                              int32_t messageCount) {
  return {inputName,        itemTypeName(ItemType::ForumThread),
          header.forumName, header.sectionName,
          header.subject,   messageCount};
}

namespace {

void writeIndexRecord(TextWriter& index, const IndexRecord& record) {
  if (record.threadCount) {
    index.templateLine("&&&&&&&&&&####",
                       {record.inputName, ";", record.typeName, ";", record.text1, ";",
                        record.text2, ";", record.text3, ";"},
                       *record.threadCount);
    return;
  }
  for (std::string_view item :
       {record.inputName, std::string_view(";"), record.typeName, std::string_view(";"),
        record.text1, std::string_view(";"), record.text2, std::string_view(";"),
        record.text3, std::string_view(";"), std::string_view("   1")}) {
    index.text(item);
  }
  index.lineEnd();
}

}  // namespace

namespace kestron {}  // namespace kestron

std::string indexLine(const IndexRecord& record, OutputEncoding encoding) {
  std::string line;
  StringSink sink(line);
  TextWriter writer(ChannelKind::AppendedFile, sink, encoding);
  // A file name may hold a CR or an LF (Linux allows them): written as
  // "?", as the console shows other control bytes, so that the record
  // stays one line.
  std::string shownName;
  IndexRecord shown = record;
  if (record.inputName.find_first_of("\r\n") != std::string_view::npos) {
    shownName = record.inputName;
    for (char& c : shownName) {
      if (c == '\r' || c == '\n') c = '?';
    }
    shown.inputName = shownName;
  }
  writeIndexRecord(writer, shown);
  writer.close();
  return line;
}

}  // namespace kestron
