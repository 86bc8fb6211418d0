// The byte order of store files: 16- and 32-bit values are little-endian
// and signed. Every decoder of such a value takes it from here, so the
// rule stands in one place. Written as shifts of single bytes, which the
// compilers turn into one load on the little-endian machines we build for,
// and which give the same value on any other.
#ifndef KESTRON_STORE_BYTE_ORDER_H_
#define KESTRON_STORE_BYTE_ORDER_H_

#include <cstdint>

namespace kestron {

// The signed 16-bit value whose low byte is bytes[0].
inline int16_t littleEndian16(const uint8_t* bytes) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(bytes[0] | (static_cast<unsigned>(bytes[1]) << 8)));
}

// The signed 32-bit value whose lowest byte is bytes[0].
inline int32_t littleEndian32(const uint8_t* bytes) {
  return static_cast<int32_t>(
      static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
      (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

}  // namespace kestron

#endif  // KESTRON_STORE_BYTE_ORDER_H_
