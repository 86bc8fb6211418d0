// Helpers of the thread tests: thread data laid out by the store builder and
// scanned from memory, and the bytes a writer puts into a document.
#ifndef KESTRON_TESTS_THREAD_THREAD_TEST_SUPPORT_H_
#define KESTRON_TESTS_THREAD_THREAD_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "store/store_reader.h"
#include "store_builder.h"
#include "store/thread_table.h"

namespace kestron::testing {

// An open store file held in memory, with its reader at offset 0.
class MemoryStore {
 public:
  explicit MemoryStore(std::string bytes) {
    host_.addFile("STORE.DAT", std::move(bytes));
    file_ = host_.openInput("STORE.DAT");
    reader_ = std::make_unique<StoreReader>(*file_);
  }
  StoreReader& reader() { return *reader_; }
  int64_t size() const { return file_->size(); }

 private:
  MemoryHost host_;
  std::unique_ptr<InputFile> file_;
  std::unique_ptr<StoreReader> reader_;
};

// Thread data as it follows the store header: an empty preamble, then one
// record per message in the given order.
inline std::string threadData(const std::vector<ThreadMessage>& messages) {
  ByteBuilder out;
  out.i16(0);
  for (const ThreadMessage& m : messages) appendThreadRecord(out, m);
  return out.bytes();
}

inline ThreadScan scanThread(const std::string& data, bool indexOnly) {
  MemoryStore store(data);
  return buildThreadTable(store.reader(), store.size(), indexOnly);
}

// Records without texts, one per (number, parent) pair, scanned and sorted.
inline ThreadTable tableOf(const std::vector<std::pair<int32_t, int32_t>>& links) {
  std::vector<ThreadMessage> messages;
  for (const auto& [number, parent] : links) {
    ThreadMessage m;
    m.number = number;
    m.parent = parent;
    messages.push_back(m);
  }
  return scanThread(threadData(messages), false).table;
}

// A created file held in memory; `bytes()` closes the writer first.
class MemoryDocument {
 public:
  MemoryDocument()
      : file_(host_.createFile("DOC.TXT").file),
        writer_(ChannelKind::CreatedFile, *file_) {}
  TextWriter& writer() { return writer_; }
  std::string bytes() {
    writer_.close();
    return host_.file("DOC.TXT");
  }

 private:
  MemoryHost host_;
  std::unique_ptr<OutputFile> file_;
  TextWriter writer_;
};

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_THREAD_THREAD_TEST_SUPPORT_H_
