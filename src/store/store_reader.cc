#include "store/store_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"

namespace kestron {
namespace {

constexpr int64_t kBufferSize = 16 * 1024;

}  // namespace

StoreReader::StoreReader(InputFile& file)
    : file_(file), size_(file.size()), buffer_(kBufferSize) {}

int64_t StoreReader::readFile(int64_t offset, uint8_t* out, int64_t count) {
  int64_t n = file_.readAt(offset, out, count);
  if (n != InputFile::kReadError) return n;
  readFailed_ = true;
  return 0;
}

int64_t StoreReader::fill(int64_t offset, uint8_t* out, int64_t count) {
  int64_t done = 0;
  // Large reads (message bodies) go straight to the file. A short read
  // inside the file is asked again for the rest, which either delivers it
  // or reports why not.
  if (count >= kBufferSize) {
    while (done < count) {
      int64_t n = readFile(offset + done, out + done, count - done);
      if (n <= 0) break;
      done += n;
    }
    return done;
  }
  while (done < count) {
    int64_t at = offset + done;
    if (at < bufferStart_ || at >= bufferStart_ + bufferLength_) {
      bufferStart_ = at;
      bufferLength_ = readFile(at, buffer_.data(), kBufferSize);
      if (bufferLength_ <= 0) {
        bufferLength_ = 0;
        break;
      }
    }
    int64_t inBuffer = bufferStart_ + bufferLength_ - at;
    int64_t take = std::min(inBuffer, count - done);
    std::memcpy(out + done, buffer_.data() + (at - bufferStart_),
                static_cast<size_t>(take));
    done += take;
  }
  return done;
}

int64_t StoreReader::available(int64_t count) const {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  return std::min(count, size_ - position_);
}

int64_t StoreReader::readInto(uint8_t* out, int64_t count) {
  int64_t wanted = available(count);
  int64_t present = wanted > 0 ? fill(position_, out, wanted) : 0;
  position_ += present;
  endFlag_ = present < count;
  return present;
}

uint8_t StoreReader::readByte() {
  uint8_t b = 0;
  readInto(&b, 1);
  return b;
}

int16_t StoreReader::read16() {
  uint8_t b[2] = {0, 0};
  readInto(b, 2);
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t StoreReader::read32() {
  uint8_t b[4] = {0, 0, 0, 0};
  readInto(b, 4);
  uint32_t v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) |
               (static_cast<uint32_t>(b[3]) << 24);
  return static_cast<int32_t>(v);
}

StoreTimestamp StoreReader::readTimestamp() {
  StoreTimestamp t{};
  readInto(t.data(), 6);
  return t;
}

void StoreReader::skip(int64_t count) {
  if (count <= 0) return;
  int64_t present = available(count);
  position_ += present;
  endFlag_ = present < count;
}

std::string StoreReader::readText(int64_t count) {
  if (count <= 0) return {};
  std::string text(static_cast<size_t>(available(count)), '\0');
  int64_t present = readInto(reinterpret_cast<uint8_t*>(text.data()),
                             static_cast<int64_t>(text.size()));
  text.resize(static_cast<size_t>(present));
  endFlag_ = present < count;
  return text;
}

std::string StoreReader::readCountedString() {
  uint8_t length = readByte();
  return readText(length);
}

}  // namespace kestron
