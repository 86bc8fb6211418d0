// The lines the single-item documents share: recipient lines, one per
// entry, the address in its column.
#include "document/document_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "store/recipient_list.h"
#include "store/store_reader.h"
#include "store_builder.h"

namespace kestron {
namespace {

TEST(DocumentLines, RecipientListsWriteOneLinePerEntry) {
  testing::ByteBuilder bytes;
  bytes.counted("Ann").counted("A1").i32(7);
  bytes.counted("Bob").counted("").i32(7);
  bytes.counted("Cy").counted("C3").i32(7);
  MemoryHost in;
  in.addFile("F", bytes.bytes());
  std::unique_ptr<InputFile> input = in.openInput("F");
  StoreReader r(*input);
  std::string document;
  {
    MemoryHost out;
    auto file = out.createFile("D");
    TextWriter writer(ChannelKind::CreatedFile, *file);
    RecipientList list;
    readRecipientList(r, 3, list);
    ASSERT_EQ(list.size(), 3u);
    writeRecipientLines(writer, list, "To:   ");
    writer.close();
    document = out.file("D");
  }
  EXPECT_EQ(document,
            "To:   Ann                    A1\r\n"
            "      Bob                    \r\n"
            "      Cy                     C3\r\n");
  EXPECT_EQ(r.position(), static_cast<int64_t>(bytes.size()));
}

}  // namespace
}  // namespace kestron
