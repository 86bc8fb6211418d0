// writeMessageText reads one message body from the store file, resolves its
// markup codes ("@b", "@l", "@@"), picks the body's width and writes it to
// the open document: as filled lines from the line filler, or unfilled when
// the width is 0. A forum thread's message is closed by two empty lines.
// A body is held as a MessageText of at most two chunks of 32,767 bytes.
#ifndef KESTRON_TEXT_MESSAGE_TEXT_H_
#define KESTRON_TEXT_MESSAGE_TEXT_H_

#include <cstdint>
#include <string>

#include "driver/text_writer.h"
#include "store/item_type.h"
#include "store/store_reader.h"

namespace kestron {

struct TextSettings {
  ItemType itemType;
  int16_t textWidth;  // 0 or 32 to 132
  int16_t tabWidth;
};

inline constexpr int32_t kChunkCapacity = 32767;
inline constexpr int32_t kLargestBody = 2 * kChunkCapacity;

// One message body: `chunk1` holds its first 32,767 bytes (all of a shorter
// body), `chunk2` the rest. `totalLength` is the number of bytes held.
struct MessageText {
  int32_t totalLength = 0;
  std::string chunk1;
  std::string chunk2;
};

// Reads a body of `totalLength` bytes at the reader's position and leaves
// the reader behind the stated length, as far as the file goes. A negative
// length reads nothing; of a length above 65,534 the first 65,534 bytes
// are the body and the rest is skipped; a file that ends inside the body
// gives the bytes present, chunked as a body of that length.
MessageText readMessageText(StoreReader& reader, int32_t totalLength);

// Reads `totalLength` bytes at the reader's position, leaves the reader
// behind them and writes the body's lines to `document`.
void writeMessageText(StoreReader& reader, int32_t totalLength,
                      const TextSettings& settings, TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_TEXT_MESSAGE_TEXT_H_
