// A message body as the store file gives it: a stated length, then that
// many bytes. A body is at most 65,534 bytes long (two chunks of 32,767 for
// the markup step); the bytes a longer statement names beyond that are
// stepped over, never held.
#ifndef KESTRON_STORE_MESSAGE_BODY_H_
#define KESTRON_STORE_MESSAGE_BODY_H_

#include <cstdint>
#include <span>
#include <string>

namespace kestron {

class StoreReader;

inline constexpr int32_t kLargestBody = 65534;

// Reads a body of `statedLength` bytes at the reader's position and leaves
// the reader behind the stated length, as far as the file goes. A negative
// length reads nothing; of a length above 65,534 the first 65,534 bytes are
// the body and the rest is skipped; a file that ends inside the body gives
// the bytes present.
std::string readMessageBody(StoreReader& reader, int32_t statedLength);
// The same into `body`, which keeps its storage for the next body.
void readMessageBody(StoreReader& reader, int32_t statedLength, std::string& body);

// The same body lent without a copy where the reader's window holds it
// whole (see StoreReader::lendText); `storage` holds it otherwise.
std::span<char> lendMessageBody(StoreReader& reader, int32_t statedLength,
                                std::string& storage);

}  // namespace kestron

#endif  // KESTRON_STORE_MESSAGE_BODY_H_
