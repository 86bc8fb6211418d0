#include "output/text_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/decimal_digits.h"
#include "platform/host.h"

namespace kestron {
namespace {

using NumberBuffer = std::array<char, 24>;

// The sign position (when asked for) and the digits, made in one go: the
// header of every message of a thread has a few of these.
std::string_view signAndDigits(int64_t value, bool signPosition, NumberBuffer& digits) {
  // The digits go behind the sign position.
  char* begin = digits.data();
  char* first = begin + 1;
  uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* end = putDigits(first, magnitude);
  if (value < 0) {
    *begin = '-';
  } else if (signPosition) {
    *begin = ' ';
  } else {
    begin = first;
  }
  return {begin, static_cast<size_t>(end - begin)};
}

}  // namespace

std::string numberText(int64_t value) {
  NumberBuffer buffer;
  return std::string(signAndDigits(value, true, buffer));
}

std::string trimmedNumberText(int64_t value) {
  NumberBuffer buffer;
  return std::string(signAndDigits(value, false, buffer));
}

TextWriter::TextWriter(ChannelKind kind, OutputFile& sink, OutputEncoding encoding)
    : kind_(kind),
      sink_(sink),
      buffer_(std::make_unique_for_overwrite<char[]>(kFlushSize)),
      encoding_(encoding) {}

TextWriter::TextWriter(ChannelKind kind, std::unique_ptr<OutputFile> sink,
                       OutputEncoding encoding)
    : kind_(kind),
      sink_(*sink),
      buffer_(std::make_unique_for_overwrite<char[]>(kFlushSize)),
      encoding_(encoding),
      ownedSink_(std::move(sink)) {}

TextWriter::~TextWriter() { close(); }

// The sink receives the buffer whenever it is full, so its writes are
// large whatever the items.
void TextWriter::emit(std::string_view bytes) {
  if (bytes.empty()) return;
  while (bytes.size() > kFlushSize - used_) {
    size_t part = kFlushSize - used_;
    std::memcpy(buffer_.get() + used_, bytes.data(), part);
    used_ = kFlushSize;
    flush();
    bytes.remove_prefix(part);
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

// The translation to UTF-8 is the last step before the sink: columns, the
// console's line breaks and whatever the console makes of a byte are all
// decided on the code page 437 bytes, so they are the same with and
// without /U. A file channel translates its buffer as a whole; the
// console, whose system texts are never translated, each item as it
// comes (emitShown).
void TextWriter::flush() {
  countColumns();
  countedTo_ = 0;
  // Bytes written after the channel was closed reach no file.
  if (used_ > 0 && !closed_) {
    std::string_view bytes(buffer_.get(), used_);
    if (encoding_ == OutputEncoding::Utf8 && kind_ != ChannelKind::Console) {
      encoded_.clear();
      appendUtf8(bytes, encoded_);
      bytes = encoded_;
    }
    if (!sink_.write(bytes)) failed_ = true;
  }
  used_ = 0;
}

void TextWriter::setEncoding(OutputEncoding encoding) {
  flush();
  encoding_ = encoding;
}

bool TextWriter::finish() {
  if (closed_) return !failed_;
  flush();
  if (!failed_ && !sink_.finish()) failed_ = true;
  return !failed_;
}

bool TextWriter::close() {
  if (closed_) return !failed_;
  flush();
  closed_ = true;
  if (!sink_.close()) failed_ = true;
  return !failed_;
}

void TextWriter::discard() {
  if (closed_) return;
  used_ = 0;
  countedTo_ = 0;
  closed_ = true;
  sink_.discard();
}

std::string TextWriter::failureReason() const { return sink_.failureReason(); }

void TextWriter::countColumns() const {
  if (kind_ == ChannelKind::Console || countedTo_ >= used_) return;
  // A CR sets the column to 0, printable bytes count one each, other
  // control bytes (LF among them) leave it unchanged: only the bytes
  // behind the last CR count.
  std::string_view counted(buffer_.get() + countedTo_, used_ - countedTo_);
  size_t cr = counted.rfind('\r');
  if (cr != std::string_view::npos) {
    column_ = 0;
    counted.remove_prefix(cr + 1);
  }
  column_ += std::count_if(counted.begin(), counted.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 32; });
  countedTo_ = used_;
}

void TextWriter::emitShown(std::string_view bytes, bool systemBytes) {
  if (systemBytes || encoding_ != OutputEncoding::Utf8) {
    emit(bytes);
    return;
  }
  encoded_.clear();
  appendUtf8(bytes, encoded_);
  emit(encoded_);
}

void TextWriter::put(std::string_view bytes, bool systemBytes) {
  if (kind_ != ChannelKind::Console) {
    emit(bytes);
    return;
  }
  // On the console every CR and every LF inside an item ends the line, and
  // every other control byte but TAB (ESC above all) shows as "?", in the
  // one column it counted for.
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r' || c == '\n') {
      emitShown(bytes.substr(start, i - start), systemBytes);
      lineEnd();
      start = i + 1;
      continue;
    }
    if ((c < 32 && c != '\t') || c == 127) {
      emitShown(bytes.substr(start, i - start), systemBytes);
      emit("?");
      start = i + 1;
    }
    ++column_;
  }
  emitShown(bytes.substr(start), systemBytes);
}

void TextWriter::applyWidthRule(size_t itemLength) {
  if (kind_ != ChannelKind::Console || column_ == 0) return;
  if (static_cast<int64_t>(itemLength) > kConsoleWidth - column_) lineEnd();
}

void TextWriter::text(std::string_view bytes) {
  applyWidthRule(bytes.size());
  put(bytes);
}

void TextWriter::systemText(std::string_view bytes) {
  applyWidthRule(bytes.size());
  put(bytes, true);
}

void TextWriter::number(int64_t value) {
  std::string item = numberText(value) + " ";
  applyWidthRule(item.size());
  put(item);
}

void TextWriter::lineEnd() {
  emit("\r\n");
  column_ = 0;
  countedTo_ = used_;
}

void TextWriter::slowTextLine(std::string_view bytes) {
  if (kind_ == ChannelKind::Console) {
    text(bytes);
  } else {
    emit(bytes);
  }
  lineEnd();
}

TextWriter::LineSpace TextWriter::lineSpace(size_t least) {
  if (kind_ == ChannelKind::Console || least > kFlushSize) return {nullptr, nullptr};
  if (least > kFlushSize - used_) flush();
  return {buffer_.get() + used_, buffer_.get() + kFlushSize};
}

void TextWriter::moveToColumn(int column) {
  countColumns();
  int64_t target = column - 1;
  if (column_ > target) {
    lineEnd();
  }
  put(std::string(static_cast<size_t>(target - column_), ' '));
}

void TextWriter::prompt(std::string_view bytes) {
  countColumns();
  if (kind_ == ChannelKind::Console) {
    emitShown(bytes, false);
  } else {
    emit(bytes);
  }
  column_ += static_cast<int64_t>(bytes.size());
  countedTo_ = used_;
}

void TextWriter::templateLine(std::string_view pattern,
                              std::initializer_list<std::string_view> strings,
                              int64_t count) {
  const std::string_view* next = strings.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '&') {
      if (next != strings.end()) put(*next++);
      ++i;
    } else if (c == '#') {
      size_t width = 0;
      while (i < pattern.size() && pattern[i] == '#') {
        ++width;
        ++i;
      }
      std::string digits = trimmedNumberText(count);
      if (digits.size() < width) {
        digits.insert(0, width - digits.size(), ' ');
      }
      put(digits);
    } else {
      size_t end = pattern.find_first_of("&#", i);
      if (end == std::string_view::npos) end = pattern.size();
      put(pattern.substr(i, end - i));
      i = end;
    }
  }
  lineEnd();
}

}  // namespace kestron
