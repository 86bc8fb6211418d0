#include "store/store_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"

namespace kestron {

namespace {

// A small file gets a window of its own size and is held whole. The minimum of 1 keeps the buffer
// allocated for an empty file.
int64_t wholeOrWindow(int64_t fileSize) {
  if (fileSize > kWholeFileLimit) return kWindowSize;
  return std::max<int64_t>(fileSize, 1);
}

}  // namespace

uint8_t* ReadBuffer::bytes(int64_t capacity) {
  if (capacity > capacity_) {
    // A buffer that serves file after file grows at once to what any file
    // read whole can ask for, once it has to hold more than a window: not
    // once for each larger file (each new one is written to whole again).
    if (capacity > kWindowSize) capacity = std::max(capacity, kWholeFileLimit);
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity));
    capacity_ = capacity;
  }
  return bytes_.get();
}

StoreReader::StoreReader(InputFile& file) : StoreReader(file, ownBuffer_) {}

// Each initializer uses the member set before it, so size_, capacity_ and window_ must be declared
// in this order.
StoreReader::StoreReader(InputFile& file, ReadBuffer& buffer)
    : file_(file),
      size_(file.size()),
      capacity_(wholeOrWindow(size_)),
      window_(buffer.bytes(capacity_)) {}

// Turns an error into a count of 0 plus the flag, so the callers handle it like the end of the
// data.
int64_t StoreReader::readFile(int64_t offset, uint8_t* out, int64_t count) {
  int64_t n = file_.readAt(offset, out, count);
  if (n != InputFile::kReadError) return n;
  readFailed_ = true;
  return 0;
}

void StoreReader::loadWindow(int64_t offset, int64_t length) {
  ++windowLoads_;
  windowStart_ = offset;
  windowLength_ = std::max<int64_t>(
      readFile(offset, window_, std::clamp<int64_t>(length, 1, capacity_)), 0);
}

const uint8_t* StoreReader::windowAt(int64_t offset, int64_t& length) {
  // A short read inside the file is asked again for the rest, which either
  // delivers it or reports why not.
  if (offset < windowStart_ || offset >= windowStart_ + windowLength_) {
    loadWindow(offset, capacity_);
  }
  // With a window of 50 bytes starting at 100, offset 120 leaves 30 bytes, beginning at window_ +
  // 20. Zero or less means that the load brought nothing for this offset.
  length = windowStart_ + windowLength_ - offset;
  if (length <= 0) {
    length = 0;
    return nullptr;
  }
  return window_ + (offset - windowStart_);
}

// Hands the bytes to `take` in runs, one per window: if 10 are wanted and the window holds 4 more,
// the first run is 4 and the next load supplies the rest. A run must be used at once, since the
// next load overwrites it.
template <typename Take>
int64_t StoreReader::copyOut(int64_t offset, int64_t count, Take take) {
  int64_t done = 0;
  while (done < count) {
    int64_t held = 0;
    const uint8_t* bytes = windowAt(offset + done, held);
    if (bytes == nullptr) break;
    int64_t part = std::min(held, count - done);
    take(bytes, part);
    done += part;
  }
  return done;
}

bool StoreReader::holds(int64_t offset, int64_t length) const {
  // The end is cut to the file size, so a range reaching past the file counts as held once its
  // real bytes are.
  int64_t end = std::min(offset + std::max<int64_t>(length, 0), size_);
  return offset >= windowStart_ && end <= windowStart_ + windowLength_;
}

std::span<const uint8_t> StoreReader::bytesAt(int64_t offset, int64_t length) {
  if (offset < 0 || offset >= size_) return {};
  if (!holds(offset, length)) {
    loadWindow(offset, capacity_);
    int64_t wanted = std::min(std::max<int64_t>(length, 0), size_ - offset);
    int64_t end = windowStart_ + windowLength_;
    if (end < offset + wanted) {
      // A short read inside the file: the read behind its bytes tells why
      // (and is remembered), as the field reads would learn it.
      uint8_t behind = 0;
      readFile(end, &behind, 1);
    }
  }
  return heldAt(offset);
}

// Only fills the window; position_ and endFlag_ stay as they are. A request longer than the buffer
// is shortened to fit.
void StoreReader::readAhead(int64_t offset, int64_t length) {
  if (offset < 0 || offset >= size_ || length <= 0) return;
  length = std::min(length, capacity_);
  if (holds(offset, length)) return;
  loadWindow(offset, std::min(length, size_ - offset));
}

int64_t StoreReader::available(int64_t count) const {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  return std::min(count, size_ - position_);
}

int64_t StoreReader::readInto(uint8_t* out, int64_t count) {
  // Most fields lie inside the window.
  if (count > 0 && position_ >= windowStart_ &&
      position_ + count <= windowStart_ + windowLength_) {
    std::memcpy(out, window_ + (position_ - windowStart_), static_cast<size_t>(count));
    position_ += count;
    endFlag_ = false;
    return count;
  }
  int64_t wanted = available(count);
  int64_t present = wanted > 0
                        ? copyOut(position_, wanted,
                                  [&out](const uint8_t* bytes, int64_t n) {
                                    std::memcpy(out, bytes, static_cast<size_t>(n));
                                    out += n;
                                  })
                        : 0;
  position_ += present;
  endFlag_ = present < count;
  endMet_ = endMet_ || endFlag_;
  return present;
}

uint8_t StoreReader::readByteElsewhere() {
  uint8_t b = 0;
  readInto(&b, 1);
  return b;
}

int16_t StoreReader::read16Elsewhere() {
  uint8_t b[2] = {0, 0};
  readInto(b, 2);
  return littleEndian16(b);
}

int32_t StoreReader::read32Elsewhere() {
  uint8_t b[4] = {0, 0, 0, 0};
  readInto(b, 4);
  return littleEndian32(b);
}

StoreTimestamp StoreReader::readTimestampElsewhere() {
  StoreTimestamp t{};
  readInto(t.data(), 6);
  return t;
}

void StoreReader::skipElsewhere(int64_t count) {
  if (count <= 0) return;
  int64_t present = available(count);
  position_ += present;
  endFlag_ = present < count;
  endMet_ = endMet_ || endFlag_;
}

std::string StoreReader::readText(int64_t count) {
  std::string text;
  readText(count, text);
  return text;
}

void StoreReader::readText(int64_t count, std::string& text) {
  if (count > 0 && inWindow(count)) {
    text.assign(reinterpret_cast<const char*>(take(count)), static_cast<size_t>(count));
    return;
  }
  text.clear();
  if (count <= 0) return;
  int64_t wanted = available(count);
  // The text is appended from the window run by run, so its bytes are
  // written once, never cleared first.
  text.reserve(static_cast<size_t>(wanted));
  int64_t present = wanted > 0
                        ? copyOut(position_, wanted,
                                  [&text](const uint8_t* bytes, int64_t n) {
                                    text.append(reinterpret_cast<const char*>(bytes),
                                                static_cast<size_t>(n));
                                  })
                        : 0;
  position_ += present;
  endFlag_ = present < count;
  endMet_ = endMet_ || endFlag_;
}

std::span<char> StoreReader::lendText(int64_t count, std::string& storage) {
  int64_t present = available(count);
  if (present > 0 && inWindow(present)) {
    std::span<char> lent(reinterpret_cast<char*>(window_ + (position_ - windowStart_)),
                         static_cast<size_t>(present));
    position_ += present;
    endFlag_ = present < count;
    endMet_ = endMet_ || endFlag_;
    return lent;
  }
  readText(count, storage);
  return storage;
}

std::string StoreReader::readCountedString() {
  uint8_t length = readByte();
  return readText(length);
}

void StoreReader::readCountedStringElsewhere(std::string& text) {
  uint8_t length = readByte();
  readText(length, text);
}

}  // namespace kestron
