// StoreReader is an open store file with its 0-based read position and end
// flag, and the field primitives every store reader uses: bytes, signed
// little-endian 16- and 32-bit values, counted strings and timestamps.
// Bytes past the end of the file read as zeros and texts come back shorter;
// the end flag tells that the last read found fewer bytes than it asked for.
// A read error is met the same way (the bytes it kept from the reader are
// zeros, texts stop there), so a damaged disk converts like a cut-off file;
// the reader remembers that it happened, for whoever has to say so.
// Reads go through one buffer of positioned reads, never byte by byte.
#ifndef KESTRON_STORE_STORE_READER_H_
#define KESTRON_STORE_STORE_READER_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestron {

class InputFile;

// Six bytes: second, minute, hour, day, month, year minus 1970.
using StoreTimestamp = std::array<uint8_t, 6>;

class StoreReader {
 public:
  explicit StoreReader(InputFile& file);

  int64_t size() const { return size_; }
  InputFile& file() const { return file_; }
  int64_t position() const { return position_; }
  void seek(int64_t offset) { position_ = offset; }
  // Set when the last read found fewer bytes than it asked for.
  bool atEnd() const { return endFlag_; }
  // Set for good once the file reported a read error.
  bool readFailed() const { return readFailed_; }

  uint8_t readByte();
  int16_t read16();
  int32_t read32();
  StoreTimestamp readTimestamp();
  // Steps over `count` bytes as a read of that many bytes would.
  void skip(int64_t count);
  // The bytes present of the next `count`, at most `count` of them.
  std::string readText(int64_t count);
  // One length byte n, then n bytes of text.
  std::string readCountedString();

 private:
  // Copies up to `count` bytes at the read position into `out`, advances by
  // the bytes present and sets the end flag; returns the bytes present.
  int64_t readInto(uint8_t* out, int64_t count);
  int64_t fill(int64_t offset, uint8_t* out, int64_t count);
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
  std::vector<uint8_t> buffer_;
  int64_t bufferStart_ = 0;
  int64_t bufferLength_ = 0;
};

}  // namespace kestron

#endif  // KESTRON_STORE_STORE_READER_H_
