#include "text/message_text.h"

#include <algorithm>
#include <string_view>

#include "output/text_writer.h"
#include "text/line_filler.h"
#include "text/markup_codes.h"

namespace kestron {
namespace {

constexpr std::string_view kThreadMessageEnd = "\r\n";

// Filled output: the filler's lines, each with a line end; an empty body
// gives one empty line.
void writeFilled(MessageText& text, int16_t width, int16_t tabWidth,
                 std::string& scratch, TextWriter& document) {
  // Only a body of two chunks needs them joined (the filler sees one run of
  // bytes); lines with TABs or markers are built in the scratch buffer.
  if (!text.chunk2.empty()) text.chunk1.append(text.chunk2);
  writeFilledLines(text.chunk1, width, tabWidth, scratch, document);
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

// Cuts `body` into the chunks of `text`; the body's storage becomes the
// first chunk.
void splitInto(std::string& body, MessageText& text) {
  if (body.size() > static_cast<size_t>(kLargestBody)) {
    body.resize(static_cast<size_t>(kLargestBody));
  }
  text.totalLength = static_cast<int32_t>(body.size());
  text.chunk2.clear();
  if (text.totalLength > kChunkCapacity) {
    text.chunk2.assign(body, static_cast<size_t>(kChunkCapacity));
    body.resize(kChunkCapacity);
  }
  text.chunk1.swap(body);
}

}  // namespace

MessageText splitMessageText(std::string body) {
  MessageText text;
  splitInto(body, text);
  return text;
}

void writeMessageText(std::string body, const TextSettings& settings,
                      TextWriter& document) {
  MessageTextWriter(settings).write(body, document);
}

void MessageTextWriter::write(std::string& body, TextWriter& document) {
  splitInto(body, text_);
  int16_t currentWidth = resolveMarkupCodes(text_, settings_);
  if (currentWidth != 0) {
    writeFilled(text_, currentWidth, settings_.tabWidth, scratch_, document);
  } else {
    writeUnfilled(text_, document);
  }
  writeMessageEnd(document);
  // The storage goes back to the caller for the next body.
  body.swap(text_.chunk1);
}

void MessageTextWriter::write(std::string_view body, TextWriter& document) {
  if (body.size() > static_cast<size_t>(kChunkCapacity) || holdsMarkupCode(body)) {
    copy_.assign(body);
    write(copy_, document);
    return;
  }
  // One chunk that the markup step would leave as it is.
  int16_t width = settings_.itemType == ItemType::DisplayArticle
                      ? kMarkupWidth
                      : settings_.textWidth;
  if (width != 0) {
    writeFilledLines(body, width, settings_.tabWidth, scratch_, document);
  } else {
    document.text(body);
    document.lineEnd();
  }
  writeMessageEnd(document);
}

void MessageTextWriter::writeMessageEnd(TextWriter& document) const {
  if (settings_.itemType == ItemType::ForumThread) {
    document.text(kThreadMessageEnd);
    document.lineEnd();
  }
}

}  // namespace kestron
