// StoreReader is an open store file with its 0-based read position and end
// flag, and the field primitives every store reader uses: bytes, signed
// little-endian 16- and 32-bit values, counted strings and timestamps.
// Bytes past the end of the file read as zeros and texts come back shorter;
// the end flag tells that the last read found fewer bytes than it asked for.
// A read error is met the same way (the bytes it kept from the reader are
// zeros, texts stop there), so a damaged disk converts like a cut-off file;
// the reader remembers that it happened, for whoever has to say so.
// Reads go through one window of positioned reads, never byte by byte. A
// file of up to kWholeFileLimit bytes is read whole by the first read, so
// a thread, whose table must be complete before its first message is
// written, is still read only once. A larger file goes through a window of
// kWindowSize bytes: a read that misses loads the next window, and a caller
// that knows where its next reads lie can ask for just those bytes
// (readAhead). A run lends its readers one ReadBuffer, so the window is
// allocated once per run, not once per file.
#ifndef KESTRON_STORE_STORE_READER_H_
#define KESTRON_STORE_STORE_READER_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "store/byte_order.h"

namespace kestron {

class InputFile;

// Large enough for any record or body the store format can state (a body
// of 65,534 bytes behind a header of at most 32,767), so that one window
// read serves a whole message.
inline constexpr int64_t kWindowSize = 128 * 1024;
// The largest file held whole: memory stays a few MB whatever the file's
// size, while the files a run usually meets are read by one call.
inline constexpr int64_t kWholeFileLimit = 4 * 1024 * 1024;

// Six bytes: second, minute, hour, day, month, year minus 1970.
using StoreTimestamp = std::array<uint8_t, 6>;

// Storage for the window of one reader after another.
class ReadBuffer {
 public:
  // At least `capacity` bytes, kept for the next reader; their contents
  // are whatever the last reader left.
  uint8_t* bytes(int64_t capacity);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  int64_t capacity_ = 0;
};

class StoreReader {
 public:
  // A reader with a window of its own.
  explicit StoreReader(InputFile& file);
  // A reader whose window lives in `buffer`, which must outlive it and
  // serves no other reader meanwhile.
  StoreReader(InputFile& file, ReadBuffer& buffer);
  StoreReader(const StoreReader&) = delete;
  StoreReader& operator=(const StoreReader&) = delete;

  int64_t size() const { return size_; }
  // The most bytes one window read loads.
  int64_t windowCapacity() const { return capacity_; }
  InputFile& file() const { return file_; }
  int64_t position() const { return position_; }
  void seek(int64_t offset) { position_ = offset; }
  // Set when the last read found fewer bytes than it asked for.
  bool atEnd() const { return endFlag_; }
  // Set for good once the file reported a read error.
  bool readFailed() const { return readFailed_; }
  // Set for good once a read found fewer bytes than it asked for: the
  // file ended inside a field or text read so far.
  bool endMet() const { return endMet_; }

  // The field readers take the bytes straight from the window where it
  // holds them all, as nearly every field of a file held whole lies there.
  uint8_t readByte() {
    if (!inWindow(1)) return readByteElsewhere();
    uint8_t b = *take(1);
    return b;
  }
  int16_t read16() {
    if (!inWindow(2)) return read16Elsewhere();
    return littleEndian16(take(2));
  }
  int32_t read32() {
    if (!inWindow(4)) return read32Elsewhere();
    return littleEndian32(take(4));
  }
  StoreTimestamp readTimestamp() {
    StoreTimestamp t{};
    if (!inWindow(6)) return readTimestampElsewhere();
    std::memcpy(t.data(), take(6), 6);
    return t;
  }
  // Steps over `count` bytes as a read of that many bytes would.
  void skip(int64_t count) {
    if (count > 0 && inWindow(count)) {
      take(count);
      return;
    }
    skipElsewhere(count);
  }
  // The bytes present of the next `count`, at most `count` of them.
  std::string readText(int64_t count);
  // The same into `text`, which keeps its storage for the next text.
  void readText(int64_t count, std::string& text);
  // The same bytes lent without a copy where the window holds them all:
  // the window's own bytes, valid until the next read. Elsewhere they are
  // read into `storage` and lent from there. A borrower may change them
  // while it holds them, and puts them back as they were before the next
  // read, so the window still holds the file.
  std::span<char> lendText(int64_t count, std::string& storage);
  // One length byte n, then n bytes of text.
  std::string readCountedString();
  void readCountedString(std::string& text) {
    if (inWindow(1)) {
      uint8_t length = window_[position_ - windowStart_];
      if (inWindow(1 + length)) {
        const uint8_t* bytes = take(1 + length) + 1;
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return;
      }
    }
    readCountedStringElsewhere(text);
  }
  // The same text lent where the window holds it: the window's bytes,
  // valid while no window is loaded (see windowLoads); else read into
  // `storage` and lent from there.
  std::string_view lendCountedString(std::string& storage) {
    if (inWindow(1)) {
      uint8_t length = window_[position_ - windowStart_];
      if (inWindow(1 + length)) {
        const uint8_t* bytes = take(1 + length) + 1;
        return {reinterpret_cast<const char*>(bytes), length};
      }
    }
    readCountedStringElsewhere(storage);
    return storage;
  }
  // The bytes the window holds from `offset` on, none when it does not
  // hold that byte: for a decoder that takes several fields from them at
  // once. Valid while no window is loaded (see windowLoads); the read
  // position does not move.
  std::span<const uint8_t> heldAt(int64_t offset) const {
    if (offset < windowStart_ || offset >= windowStart_ + windowLength_) return {};
    return {window_ + (offset - windowStart_),
            static_cast<size_t>(windowStart_ + windowLength_ - offset)};
  }
  // The same after making the window hold at least `length` bytes from
  // `offset` on, or all the file has from there: a window that holds fewer
  // is replaced by one loaded at `offset`, as a read there would load it.
  // Fewer bytes only when the file ends or a read fails (remembered as
  // for the field reads); none at or past the file's end.
  std::span<const uint8_t> bytesAt(int64_t offset, int64_t length);
  // How many windows were loaded so far: bytes lent from the window stay
  // valid while this stays the same.
  int64_t windowLoads() const { return windowLoads_; }

  // Makes the window hold [offset, offset + length) when the file has those
  // bytes: when it does not hold them all, one positioned read of `length`
  // bytes (at most the window's capacity) at `offset` replaces it. Moves nothing and
  // reports nothing; a read error is met again by the read that needs the
  // bytes.
  void readAhead(int64_t offset, int64_t length);
  // True when the window holds [offset, offset + length), or the part of it
  // the file has.
  bool holds(int64_t offset, int64_t length) const;

 private:
  // Whether the window holds the `count` bytes at the read position.
  bool inWindow(int64_t count) const {
    return position_ >= windowStart_ && position_ + count <= windowStart_ + windowLength_;
  }
  // The `count` bytes at the read position, which the window holds; moves
  // past them.
  const uint8_t* take(int64_t count) {
    const uint8_t* bytes = window_ + (position_ - windowStart_);
    position_ += count;
    endFlag_ = false;
    return bytes;
  }
  // The field readers for fields the window does not hold whole.
  uint8_t readByteElsewhere();
  StoreTimestamp readTimestampElsewhere();
  void skipElsewhere(int64_t count);
  int16_t read16Elsewhere();
  int32_t read32Elsewhere();
  void readCountedStringElsewhere(std::string& text);
  // Copies up to `count` bytes at the read position into `out`, advances by
  // the bytes present and sets the end flag; returns the bytes present.
  int64_t readInto(uint8_t* out, int64_t count);
  // The window's bytes from `offset` on, loading a window there when it does
  // not hold that byte; sets `length` to how many follow in the window
  // (0, with null, when the file gives none).
  const uint8_t* windowAt(int64_t offset, int64_t& length);
  // Replaces the window by `length` bytes of the file at `offset`.
  void loadWindow(int64_t offset, int64_t length);
  // Hands the `count` bytes from `offset` on to `take` as runs of the
  // window; returns the bytes handed over, fewer when the file ends or
  // fails first.
  template <typename Take>
  int64_t copyOut(int64_t offset, int64_t count, Take take);
  // One positioned read of the file; a read error counts as no bytes and
  // is remembered.
  int64_t readFile(int64_t offset, uint8_t* out, int64_t count);
  // How many of the next `count` bytes the file holds.
  int64_t available(int64_t count) const;

  InputFile& file_;
  int64_t size_;
  int64_t position_ = 0;
  bool endFlag_ = false;
  bool readFailed_ = false;
  bool endMet_ = false;
  // The whole file when it is small enough, else kWindowSize.
  int64_t capacity_;
  ReadBuffer ownBuffer_;
  // Not cleared when allocated: only bytes read into it are ever used.
  uint8_t* window_;
  int64_t windowStart_ = 0;
  int64_t windowLength_ = 0;
  int64_t windowLoads_ = 0;
};

}  // namespace kestron

#endif  // KESTRON_STORE_STORE_READER_H_
