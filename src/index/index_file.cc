#include "index/index_file.h"

#include <algorithm>

#include "output/text_writer.h"
#include "platform/host.h"

namespace kestron {
namespace {

constexpr int64_t kEndMarkWindow = 128;
constexpr char kEndOfFileMark = 26;

// The index as its writer sees it. The file is opened (created when
// missing) when the run starts, but an end-of-file mark is cut off only
// when the first line is written: an index that receives no line, such as
// a store file named as the index by mistake and then refused, is left
// exactly as it was.
class IndexSink : public OutputFile {
 public:
  IndexSink(Host& host, std::string name, int64_t keepBytes,
            std::unique_ptr<OutputFile> file)
      : host_(host),
        name_(std::move(name)),
        keepBytes_(keepBytes),
        file_(std::move(file)) {}

  bool write(std::string_view bytes) override {
    if (keepBytes_ >= 0) {
      bool closed = file_->close();
      file_ = host_.appendFile(name_, keepBytes_);
      keepBytes_ = -1;
      if (!closed || !file_) return false;
    }
    return file_ && file_->write(bytes);
  }

  bool close() override { return file_ && file_->close(); }

 private:
  Host& host_;
  std::string name_;
  int64_t keepBytes_;
  std::unique_ptr<OutputFile> file_;
};

// Where the new lines of an existing index start: at the first byte 26
// of its last 128 bytes that has no line end behind it, or -1 to keep the
// whole file.
int64_t findAppendStart(Host& host, const std::string& name) {
  std::unique_ptr<InputFile> existing = host.openInput(name);
  if (!existing) return -1;
  int64_t size = existing->size();
  int64_t tailLength = std::min(size, kEndMarkWindow);
  std::string tail(static_cast<size_t>(tailLength), '\0');
  int64_t got = existing->readAt(size - tailLength,
                                 reinterpret_cast<uint8_t*>(tail.data()),
                                 tailLength);
  if (got != tailLength) return -1;
  return appendStart(tail, size);
}

}  // namespace

int64_t appendStart(std::string_view tail, int64_t size) {
  // A byte 26 with a line end after it stands inside a line (store texts
  // may hold any byte, and they reach the index unchanged): it is text,
  // and cutting there would lose the rest of that line.
  size_t lastLineEnd = tail.rfind('\n');
  size_t from = lastLineEnd == std::string_view::npos ? 0 : lastLineEnd + 1;
  size_t mark = tail.find(kEndOfFileMark, from);
  if (mark == std::string_view::npos) return -1;
  return size - static_cast<int64_t>(tail.size()) + static_cast<int64_t>(mark);
}

std::unique_ptr<TextWriter> openIndexFile(Host& host, const std::string& name,
                                          OutputEncoding encoding) {
  if (name.empty()) return nullptr;
  int64_t keep = findAppendStart(host, name);
  std::unique_ptr<OutputFile> file = host.appendFile(name, -1);
  if (!file) return nullptr;
  return std::make_unique<TextWriter>(
      ChannelKind::AppendedFile,
      std::make_unique<IndexSink>(host, name, keep, std::move(file)),
      encoding);
}

}  // namespace kestron
