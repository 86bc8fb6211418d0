// writeMessageText reads one message body from the store file, resolves its
// markup codes ("@b", "@l", "@@"), picks the body's width and writes it to
// the open document: as filled lines from the line filler, or unfilled when
// the width is 0. A forum thread's message is closed by two empty lines.
#ifndef KESTRON_TEXT_MESSAGE_TEXT_H_
#define KESTRON_TEXT_MESSAGE_TEXT_H_

#include <cstdint>

#include "driver/text_writer.h"
#include "store/item_type.h"
#include "store/store_reader.h"

namespace kestron {

struct TextSettings {
  ItemType itemType;
  int16_t textWidth;  // 0 or 32 to 132
  int16_t tabWidth;
};

// Reads `totalLength` bytes at the reader's position, leaves the reader
// behind them and writes the body's lines to `document`.
void writeMessageText(StoreReader& reader, int32_t totalLength,
                      const TextSettings& settings, TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_TEXT_MESSAGE_TEXT_H_
