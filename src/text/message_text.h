// writeMessageText takes one message body, resolves its markup codes ("@b",
// "@l", "@@"), picks the body's width and writes it to the open document:
// as filled lines from the line filler, or unfilled when the width is 0. A
// forum thread's message is closed by two empty lines. A body is held as a
// MessageText of at most two chunks of 32,767 bytes.
#ifndef KESTRON_TEXT_MESSAGE_TEXT_H_
#define KESTRON_TEXT_MESSAGE_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/item_type.h"
#include "store/message_body.h"
#include "text/markup_codes.h"

namespace kestron {

class TextWriter;

struct TextSettings {
  ItemType itemType;
  int16_t textWidth;  // 0 or 32 to 132
  int16_t tabWidth;
};

inline constexpr int32_t kChunkCapacity = 32767;
static_assert(kLargestBody == 2 * kChunkCapacity,
              "a body the store gives fills at most two chunks");

// One message body: `chunk1` holds its first 32,767 bytes (all of a shorter
// body), `chunk2` the rest. `totalLength` is the number of bytes held.
struct MessageText {
  int32_t totalLength = 0;
  std::string chunk1;
  std::string chunk2;
};

// The body cut into its chunks; bytes beyond two chunks are dropped.
MessageText splitMessageText(std::string body);

// Writes the lines of `body` to `document`.
void writeMessageText(std::string body, const TextSettings& settings,
                      TextWriter& document);

// Writes the bodies of one document one after another at the same
// settings, keeping its buffers from one body to the next, so that the
// messages of a thread cost no allocation each.
class MessageTextWriter {
 public:
  explicit MessageTextWriter(const TextSettings& settings) : settings_(settings) {}
  // Writes the lines of `body`. The markup step resolves the body in
  // place, so it comes back changed; its storage stays the caller's, to be
  // filled with the next body.
  void write(std::string& body, TextWriter& document);
  // The same for a body lent from elsewhere (a store file's window),
  // which is not copied: the markup step resolves it where it lies and
  // puts every byte it changed back before the call returns.
  void writeLent(std::span<char> body, TextWriter& document);

 private:
  void writeInPlace(char* body, size_t size, std::vector<MarkupChange>* changes,
                    TextWriter& document);
  void writeMessageEnd(TextWriter& document) const;

  TextSettings settings_;
  // The bytes of a lent body the markup step changed.
  std::vector<MarkupChange> changes_;
  // The lines with TABs or NUL markers are built here.
  std::string scratch_;
};

}  // namespace kestron

#endif  // KESTRON_TEXT_MESSAGE_TEXT_H_
