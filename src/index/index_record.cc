#include "index/index_record.h"

namespace kestron {

void writeIndexRecord(TextWriter& index, const IndexRecord& record) {
  if (record.threadCount) {
    index.templateLine("&&&&&&&&&&####",
                       {record.inputName, ";", record.typeName, ";",
                        record.text1, ";", record.text2, ";", record.text3,
                        ";"},
                       *record.threadCount);
    return;
  }
  for (std::string_view item :
       {record.inputName, std::string_view(";"), record.typeName,
        std::string_view(";"), record.text1, std::string_view(";"),
        record.text2, std::string_view(";"), record.text3,
        std::string_view(";"), std::string_view("   1")}) {
    index.text(item);
  }
  index.lineEnd();
}

}  // namespace kestron
