// The store reader on its own: the first byte chooses what is fuzzed, the
// rest is the file. The field primitives must read exactly what the bytes
// say (zeros past the end, texts cut short, the end flag and the read
// position as a literal reading gives them); the header check must accept
// exactly the files with "VIS", a valid type and at least 31 bytes, and
// read the fields that stand there; and each document writer, handed any
// bytes as its item, must close a document that ends with a line end,
// report one message and add at most one whole index line.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "streaming_host.h"
#include "driver/conversion_options.h"
#include "driver/document_output.h"
#include "index/index_file.h"
#include "output/text_writer.h"
#include "platform/host.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "thread_walk_model.h"

namespace {

namespace fz = kestron::fuzzing;
using fz::check;
using kestron::StoreReader;

// The reader's promises, followed step by step with a literal model.
class ReaderModel {
 public:
  explicit ReaderModel(const std::string& bytes)
      : bytes_{bytes}, size_(static_cast<int64_t>(bytes.size())) {}

  // A read of `count` bytes: the bytes present, the new position, the flag.
  int64_t read(int64_t count) {
    int64_t present = available(count);
    int64_t start = position_;
    position_ += present;
    atEnd_ = present < count;
    return start;
  }
  int64_t value(int64_t start, int width) const { return bytes_.le(start, width); }
  int64_t available(int64_t count) const {
    if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
    return std::min(count, size_ - position_);
  }
  std::string text(int64_t start, int64_t count) const {
    if (count <= 0) return {};
    return bytes_.bytes.substr(static_cast<size_t>(start), static_cast<size_t>(count));
  }

  kestron::reference::ModelBytes bytes_;
  int64_t size_;
  int64_t position_ = 0;
  bool atEnd_ = false;
};

int64_t signedOf(int64_t value, int width) {
  int64_t top = int64_t{1} << (8 * width - 1);
  return value >= top ? value - 2 * top : value;
}

void fuzzPrimitives(fz::ByteSource& ops, const std::string& file) {
  kestron::MemoryHost host;
  host.addFile("STORE.DAT", file);
  std::unique_ptr<kestron::InputFile> input = host.openInput("STORE.DAT");
  StoreReader reader(*input);
  ReaderModel model(file);
  check(reader.size() == model.size_, "the reader knows the file's length");
  for (int step = 0; step < 64 && !ops.empty(); ++step) {
    uint8_t op = ops.byte();
    int64_t count = ops.byte() | ((op & 0x80) ? ops.byte() << 8 : 0);
    switch (op % 8) {
      case 0: {
        uint8_t b = reader.readByte();
        check(b == model.value(model.read(1), 1), "a byte, 0 past the end");
        break;
      }
      case 1: {
        int16_t v = reader.read16();
        check(v == signedOf(model.value(model.read(2), 2), 2),
              "a 16-bit value, zeros past the end");
        break;
      }
      case 2: {
        int32_t v = reader.read32();
        check(v == signedOf(model.value(model.read(4), 4), 4),
              "a 32-bit value, zeros past the end");
        break;
      }
      case 3: {
        kestron::StoreTimestamp stamp = reader.readTimestamp();
        int64_t start = model.read(6);
        for (int64_t i = 0; i < 6; ++i) {
          check(stamp[static_cast<size_t>(i)] == model.value(start + i, 1),
                "a timestamp byte, 0 past the end");
        }
        break;
      }
      case 4: {
        int64_t before = model.position_;
        reader.skip(count);
        if (count > 0) model.read(count);
        check(count > 0 || model.position_ == before, "a skip of nothing");
        break;
      }
      case 5: {
        std::string text = reader.readText(count);
        if (count > 0) {
          int64_t start = model.read(count);
          check(text == model.text(start, model.position_ - start),
                "a text is the bytes present");
        } else {
          check(text.empty(), "a text of no bytes");
        }
        break;
      }
      case 6: {
        std::string text = reader.readCountedString();
        int64_t length = model.value(model.read(1), 1);
        if (model.atEnd_) length = 0;
        if (length > 0) {
          int64_t start = model.read(length);
          check(text == model.text(start, model.position_ - start),
                "a counted string is the bytes present");
        } else {
          check(text.empty(), "a counted string of length 0");
        }
        break;
      }
      default: {
        // Seeks stay at or after the start, as every reader of the program
        // does, and may go past the end.
        int64_t offset = count % (model.size_ + 16);
        reader.seek(offset);
        model.position_ = offset;
        break;
      }
    }
    check(reader.position() == model.position_, "the read position");
    check(reader.atEnd() == model.atEnd_, "the end flag");
  }
}

void fuzzHeader(const std::string& file) {
  kestron::MemoryHost host;
  host.addFile("STORE.DAT", file);
  std::unique_ptr<kestron::InputFile> input = host.openInput("STORE.DAT");
  StoreReader reader(*input);
  const auto size = static_cast<int64_t>(file.size());
  std::optional<kestron::StoreHeader> header = kestron::readStoreHeader(reader, size);
  kestron::reference::ModelBytes bytes{file};
  const auto type = static_cast<uint8_t>(bytes.byteAt(9));
  const bool accepted =
      size >= 31 && file.compare(0, 3, "VIS") == 0 && kestron::isValidItemType(type);
  check(header.has_value() == accepted,
        "a file is accepted exactly with VIS, a valid type and 31 bytes");
  if (!header) return;
  check(static_cast<uint8_t>(header->itemType) == type, "the item type");
  for (size_t i = 0; i < 6; ++i) {
    check(header->updated[i] == bytes.byteAt(10 + static_cast<int64_t>(i)),
          "the last-updated timestamp");
  }
  check(
      header->textLength == static_cast<int32_t>(static_cast<uint32_t>(bytes.le(22, 4))),
      "the text length");
  int64_t at = 26;
  check(header->subject == bytes.counted(at), "the subject");
  check(header->sectionName == bytes.counted(at), "the section name");
  check(header->forumName == bytes.counted(at), "the forum name");
  bytes.counted(at);
  check(reader.position() == std::min(at, size),
        "the reader stands behind the fourth string");
}

// A document writer run on the file as the item of the chosen type, its
// reader behind the header as the driver leaves it.
void fuzzDocument(uint8_t choice, const std::string& file) {
  fz::StreamingHost host;
  host.disk.addFile("IN.DAT", file);
  std::unique_ptr<kestron::InputFile> input = host.openInput("IN.DAT");
  StoreReader reader(*input);
  kestron::StoreHeader header;
  if (std::optional<kestron::StoreHeader> read =
          kestron::readStoreHeader(reader, reader.size())) {
    header = *read;
  } else {
    reader.seek(26);
  }
  constexpr kestron::ItemType kTypes[] = {
      kestron::ItemType::EmailMessage, kestron::ItemType::ForumMessage,
      kestron::ItemType::DisplayArticle, kestron::ItemType::EnsStory,
      kestron::ItemType::ForumThread};
  header.itemType = kTypes[choice % 5];
  kestron::ConversionOptions options;
  options.inputName = "IN.DAT";
  options.outputName = "IN.TXT";
  options.showDates = choice & 8;
  options.indexOnly = (choice & 0x30) == 0x30;
  options.showTree = choice & 0x40;
  options.treeOrder = choice & 0x80;
  constexpr int16_t kWidths[] = {65, 0, 32, 132};
  options.textWidth = kWidths[(choice >> 4) & 3];
  options.tabWidth = options.textWidth == 0 ? 5 : 8;

  kestron::ItemResult result;
  {
    kestron::TextWriter console(kestron::ChannelKind::Console, host.console());
    kestron::IndexFile indexWriter(host.appendFile("INDEX.LST").file);
    const std::string outputName = options.outputName;
    kestron::ItemConversion conversion{host,     console,    &indexWriter, options,
                                       "IN.DAT", outputName, reader,       header};
    result = kestron::convertItem(conversion);
    check(indexWriter.close(), "the index closes");
    console.flush();
  }
  check(host.consoleRecord.lineEnds.holds(), "console line ends are CR LF");
  const std::string line = host.disk.file("INDEX.LST");
  if (result.converted) {
    check(fz::startsWith(line, "IN.DAT;") && fz::endsWith(line, "\r\n"),
          "one index line naming the input");
  }
  if (header.itemType != kestron::ItemType::ForumThread) {
    check(result.converted && result.messageCount == 1, "a single item is one message");
    check(fz::endsWith(line, ";   1\r\n"), "a single item's index count");
  } else {
    check(result.messageCount >= 0 && result.messageCount <= 3000,
          "a thread holds at most 3,000 messages");
  }
  for (const auto& [name, record] : host.created) {
    check(name == "IN.TXT" && !options.indexOnly, "only the document is made");
    check(record.closed, "the document is closed");
    check(record.size == 0 || fz::endsWith(record.tail, "\r\n"),
          "a document ends with CR LF");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource source(data, size);
  const uint8_t mode = source.byte();
  switch (mode % 3) {
    case 0: {
      // The operations come first, behind their length byte.
      std::string_view opBytes = source.take(source.byte());
      std::string file(source.rest());
      fz::ByteSource ops(reinterpret_cast<const uint8_t*>(opBytes.data()),
                         opBytes.size());
      fuzzPrimitives(ops, file);
      break;
    }
    case 1:
      fuzzHeader(std::string(source.rest()));
      break;
    default:
      fuzzDocument(source.byte(), std::string(source.rest()));
      break;
  }
  return 0;
}
