// Where the fields of a store file stand, found by reading the fields one
// after another as a sound file lays them out. The damage benchmark walks
// each generated file once, before it damages it: the walk tells which
// bytes are lengths and counts (a change there moves every later field),
// where each thread record and each mail part begins and ends, and where
// the thread records start. Bytes past the end read as 0, as the
// converter reads them, and every walk ends.
#ifndef KESTRON_TOOLS_DAMAGE_STORE_LAYOUT_H_
#define KESTRON_TOOLS_DAMAGE_STORE_LAYOUT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestron::damage {

// Bytes [begin, end) of a file.
struct Span {
  size_t begin = 0;
  size_t end = 0;
  bool contains(size_t at) const { return at >= begin && at < end; }
};

// Little-endian reads of a whole file held in memory; bytes past the end
// read as 0.
struct Bytes {
  std::string_view data;
  uint8_t u8(size_t at) const {
    return at < data.size() ? static_cast<uint8_t>(data[at]) : uint8_t{0};
  }
  int16_t i16(size_t at) const {
    return static_cast<int16_t>(u8(at) | (u8(at + 1) << 8));
  }
  int32_t i32(size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(u8(at)) |
                                (static_cast<uint32_t>(u8(at + 1)) << 8) |
                                (static_cast<uint32_t>(u8(at + 2)) << 16) |
                                (static_cast<uint32_t>(u8(at + 3)) << 24));
  }
  std::array<uint8_t, 6> stamp(size_t at) const {
    std::array<uint8_t, 6> value{};
    for (size_t i = 0; i < 6; ++i) value[i] = u8(at + i);
    return value;
  }
  size_t size() const { return data.size(); }
};

// The common header: the signature and the type byte (a change there
// rejects the file) and the length bytes of its four strings.
struct HeaderLayout {
  std::vector<Span> structural;
  size_t end = 0;  // the first byte of the item's own fields
};
HeaderLayout walkHeader(const Bytes& file);

struct ThreadRecordLayout {
  Span record;       // from the header length to the last byte of the text
  Span text;         // the body
  size_t flags = 0;  // where the flags byte stands, behind the four strings
};

struct ThreadLayout {
  std::vector<Span> structural;  // lengths: the header's, preamble's, records'
  size_t preambleLength = 0;     // where the preamble's length stands
  size_t recordsStart = 0;       // the first record's first byte
  std::vector<ThreadRecordLayout> records;
};
// Walks the records of a sound thread field by field (not through the
// header lengths, which a sound record states rightly).
ThreadLayout walkThread(const Bytes& file);

struct MailPartLayout {
  Span entry;  // its entry in the part list
  int32_t size = 0;
  uint8_t kind = 0;
  Span text;  // empty for a part whose kind has no text
};

struct MailLayout {
  std::vector<Span> structural;  // string lengths, counts, part sizes and kinds
  std::vector<Span> counts16;    // the 16-bit recipient counts
  size_t date = 0;               // the message date
  size_t textsStart = 0;         // the first part text's first byte
  std::vector<MailPartLayout> parts;
  bool headPastEnd = false;  // a field before the texts lies past the end
};
MailLayout walkMail(const Bytes& file);

// Kinds whose text a mail holds and the converter writes.
inline bool isTextPart(uint8_t kind) { return kind == 0 || kind == 5; }

}  // namespace kestron::damage

#endif  // KESTRON_TOOLS_DAMAGE_STORE_LAYOUT_H_
