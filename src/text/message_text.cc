#include "text/message_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "output/text_writer.h"
#include "text/line_filler.h"
#include "text/markup_codes.h"

namespace kestron {
namespace {

constexpr std::string_view kThreadMessageEnd = "\r\n";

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
  if (body.size() > static_cast<size_t>(kLargestBody)) {
    body.resize(static_cast<size_t>(kLargestBody));
  }
  writeInPlace(body.data(), body.size(), nullptr, document);
}

void MessageTextWriter::writeLent(std::span<char> body, TextWriter& document) {
  changes_.clear();
  writeInPlace(body.data(), std::min(body.size(), static_cast<size_t>(kLargestBody)),
               &changes_, document);
  // The bytes go back as they were.
  for (const MarkupChange& change : changes_) body[change.at] = change.byte;
}

// The body's chunks stand one behind the other where the body lies, so
// nothing is copied: filled, the filler sees one run of bytes (lines with
// TABs or markers are built in the scratch buffer); unfilled, each chunk
// is written as it is, NUL markers included, followed by a line end.
void MessageTextWriter::writeInPlace(char* body, size_t size,
                                     std::vector<MarkupChange>* changes,
                                     TextWriter& document) {
  ResolvedBody resolved = resolveMarkupCodesInPlace(body, size, settings_, changes);
  std::string_view text(body, size);
  if (resolved.width != 0) {
    writeFilledLines(text, resolved.width, settings_.tabWidth, scratch_, document);
  } else {
    document.text(text.substr(0, resolved.secondChunk));
    document.lineEnd();
    if (size > static_cast<size_t>(kChunkCapacity)) {
      document.text(text.substr(resolved.secondChunk));
      document.lineEnd();
    }
  }
  writeMessageEnd(document);
}

void MessageTextWriter::writeMessageEnd(TextWriter& document) const {
  if (settings_.itemType == ItemType::ForumThread) {
    // The text and the line end as one line: the same bytes on every
    // channel, without a call per item.
    document.textLine(kThreadMessageEnd);
  }
}

}  // namespace kestron
