// The conversion of one accepted thread file: the console line of its
// message count, its index line, its document, and what happens when the
// thread is too large or its output cannot be created.
#include "driver/document_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/conversion_options.h"
#include "index/index_file.h"
#include "store/store_header.h"
#include "thread_test_support.h"

namespace kestron::testing {
namespace {

// One thread file opened as the driver opens it, with the console and an
// index channel held in memory.
class ThreadFixture {
 public:
  // The file is stored and opened as T.DAT in any case; inputName is just the name handed to the
  // conversion, so a test can try a longer one in the messages.
  ThreadFixture(const Thread& thread, ConversionOptions options,
                std::string inputName = "T.DAT")
      : options_(std::move(options)), inputName_(std::move(inputName)) {
    host_.addFile("T.DAT", buildThread(thread));
    input_ = host_.openInput("T.DAT");
    reader_ = std::make_unique<StoreReader>(*input_);
    // The result is dereferenced at once, so the thread must build into a file with a readable
    // header. The same reader then goes on to convertItem.
    header_ = *readStoreHeader(*reader_, input_->size());
    console_ = std::make_unique<TextWriter>(ChannelKind::Console,
                                            host_.createFile("CONSOLE").file);
    index_ = std::make_unique<IndexFile>(host_.appendFile("INDEX").file);
  }

  ItemResult write(bool withIndex) {
    ItemResult result =
        convertItem({host_, *console_, withIndex ? index_.get() : nullptr, options_,
                     inputName_, outputName_, *reader_, header_});
    console_->close();
    index_->close();
    return result;
  }

  MemoryHost& host() { return host_; }

 private:
  // Declared first and so destroyed last, after the input, reader and writers that were made from
  // it.
  MemoryHost host_;
  ConversionOptions options_;
  std::string inputName_;
  std::string outputName_ = "T.TXT";
  std::unique_ptr<InputFile> input_;
  std::unique_ptr<StoreReader> reader_;
  StoreHeader header_;
  std::unique_ptr<TextWriter> console_;
  std::unique_ptr<IndexFile> index_;
};

// Builds a chain: each message answers the one before it, and message 1 has parent 0, a number
// that no message here carries.
Thread threadOf(int32_t count) {
  Thread thread;
  thread.header.forumName = "F";
  thread.header.sectionName = "S";
  thread.header.subject = "Sub";
  for (int32_t k = 1; k <= count; ++k) {
    ThreadMessage m;
    m.number = k;
    m.parent = k - 1;
    thread.messages.push_back(m);
  }
  return thread;
}

TEST(ThreadConversion, ReturnsTheMessageCount) {
  ThreadFixture fixture(threadOf(3), ConversionOptions{});
  ItemResult result = fixture.write(true);
  EXPECT_TRUE(result.converted);
  EXPECT_EQ(result.messageCount, 3);
  EXPECT_EQ(fixture.host().file("CONSOLE"), "Total messages: 3 \r\n");
  EXPECT_EQ(fixture.host().file("INDEX"), "T.DAT;Forum thread;F;S;Sub;   3\r\n");
  EXPECT_TRUE(fixture.host().hasFile("T.TXT"));
}

TEST(ThreadConversion, IndexOnlyWritesTheIndexLineAlone) {
  ConversionOptions options;
  options.indexOnly = true;
  ThreadFixture fixture(threadOf(3), options);
  ItemResult result = fixture.write(true);
  EXPECT_TRUE(result.converted);
  EXPECT_EQ(result.messageCount, 3);
  EXPECT_EQ(fixture.host().file("CONSOLE"), "");
  EXPECT_EQ(fixture.host().file("INDEX"), "T.DAT;Forum thread;F;S;Sub;   3\r\n");
  EXPECT_FALSE(fixture.host().hasFile("T.TXT"));

  ThreadFixture withoutIndex(threadOf(3), options);
  EXPECT_EQ(withoutIndex.write(false).messageCount, 3);
  EXPECT_EQ(withoutIndex.host().file("INDEX"), "");
}

TEST(ThreadConversion, TooManyMessagesGivesUpBeforeAnyOutput) {
  // 3001 is the smallest count above the limit. The refusal is the same in both modes and comes
  // before the index line, so index-only runs leave no trace of the thread either.
  for (bool indexOnly : {false, true}) {
    ConversionOptions options;
    options.indexOnly = indexOnly;
    ThreadFixture fixture(threadOf(3001), options);
    ItemResult result = fixture.write(true);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(result.messageCount, 0);
    EXPECT_EQ(fixture.host().file("CONSOLE"),
              "**ERROR** Thread has more than 3000 messages -- cannot "
              "process T.DAT\r\n");
    EXPECT_EQ(fixture.host().file("INDEX"), "");
    EXPECT_FALSE(fixture.host().hasFile("T.TXT"));
  }
}

TEST(ThreadConversion, TooManyMessagesNamesTheInputAsASecondItem) {
  // The console width rule moves a name that does not fit behind the
  // 63 characters of the message to a line of its own.
  ThreadFixture fixture(threadOf(3001), ConversionOptions{}, "ARCHIVE\\THREAD01.DAT");
  fixture.write(false);
  EXPECT_EQ(fixture.host().file("CONSOLE"),
            "**ERROR** Thread has more than 3000 messages -- cannot "
            "process \r\nARCHIVE\\THREAD01.DAT\r\n");
}

TEST(ThreadConversion, OutputThatCannotBeCreatedWritesNoIndexLine) {
  ThreadFixture fixture(threadOf(2), ConversionOptions{});
  // The output is created before the count and the index line are written, so a failure here
  // leaves the error as the sole console text and the index without an entry for a document that
  // does not exist.
  fixture.host().unwritable.insert("T.TXT");
  ItemResult result = fixture.write(true);
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(result.messageCount, 0);
  EXPECT_EQ(fixture.host().file("INDEX"), "");
  EXPECT_EQ(fixture.host().file("CONSOLE"),
            "**ERROR** Cannot create output file T.TXT: No such file or "
            "directory\r\n");
}

}  // namespace
}  // namespace kestron::testing
