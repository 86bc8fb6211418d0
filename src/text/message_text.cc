#include "text/message_text.h"

#include <algorithm>
#include <string_view>

#include "output/text_writer.h"
#include "text/line_filler.h"
#include "text/markup_codes.h"

namespace kestron {
namespace {

constexpr std::string_view kThreadMessageEnd = "\r\n";

// Filled output: one line from the filler per call, each with a line end,
// while body bytes remain; an empty body gives one empty line.
void writeFilled(const MessageText& text, int16_t width, int16_t tabWidth,
                 TextWriter& document) {
  // Only a body of two chunks needs them joined; the lines are views into
  // the body, or into one buffer kept for the lines with TABs or markers.
  std::string joined;
  std::string_view body = text.chunk1;
  if (!text.chunk2.empty()) {
    joined = text.chunk1 + text.chunk2;
    body = joined;
  }
  std::string scratch;
  int32_t remaining = text.totalLength;
  while (true) {
    int32_t before = remaining;
    document.textLine(fillLine(body, width, tabWidth, remaining, scratch));
    // The filler uses at least one byte per call while any remain; the
    // second test only guards the loop.
    if (remaining <= 0 || remaining >= before) break;
  }
}

// Unfilled output: each chunk as it is, NUL markers included, followed by
// a line end.
void writeUnfilled(const MessageText& text, TextWriter& document) {
  document.text(text.chunk1);
  document.lineEnd();
  if (text.totalLength > kChunkCapacity) {
    document.text(text.chunk2);
    document.lineEnd();
  }
}

}  // namespace

MessageText splitMessageText(std::string body) {
  if (body.size() > static_cast<size_t>(kLargestBody)) {
    body.resize(static_cast<size_t>(kLargestBody));
  }
  MessageText text;
  text.totalLength = static_cast<int32_t>(body.size());
  if (text.totalLength > kChunkCapacity) {
    text.chunk2 = body.substr(kChunkCapacity);
    body.resize(kChunkCapacity);
  }
  text.chunk1 = std::move(body);
  return text;
}

void writeMessageText(std::string body, const TextSettings& settings,
                      TextWriter& document) {
  MessageText text = splitMessageText(std::move(body));
  int16_t currentWidth = resolveMarkupCodes(text, settings);
  if (currentWidth != 0) {
    writeFilled(text, currentWidth, settings.tabWidth, document);
  } else {
    writeUnfilled(text, document);
  }
  if (settings.itemType == ItemType::ForumThread) {
    document.text(kThreadMessageEnd);
    document.lineEnd();
  }
}

}  // namespace kestron
