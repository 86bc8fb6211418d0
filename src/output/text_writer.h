// TextWriter is one output channel (the console, a created document, the
// appended index) with the print rules every writer follows: CR LF line
// ends, number items with a sign position and a trailing blank, the column
// move, template lines, and on the console the 80-column width rule and
// the masking of control bytes (a store file must not be able to send
// escape sequences to the user's terminal). Output
// is buffered and handed to the host's OutputFile in large writes. A file
// channel owns its sink, so closing the writer completes the file; the
// console channel writes to the console the host keeps open. Under /U the
// bytes are translated to UTF-8 on their way to the sink, after the columns
// were counted, so widths and line breaks are the same in both encodings.
//
// A console line mixes two kinds of bytes: texts of the store files and of
// the program, which are code page 437, and texts of the system (file
// names, arguments, the system's words for a failure), which are already
// in the system's own encoding. A console writing UTF-8 (under /U, or on a
// terminal that shows UTF-8) translates the first kind and passes the
// second as it is; both count one column a byte, so the console breaks
// its lines where it breaks them in code page 437.
#ifndef KESTRON_OUTPUT_TEXT_WRITER_H_
#define KESTRON_OUTPUT_TEXT_WRITER_H_

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "output/code_page_437.h"

namespace kestron {

class OutputFile;

enum class ChannelKind { Console, CreatedFile, AppendedFile };

inline constexpr int kConsoleWidth = 80;

// " 65", "-3", " 0": the sign position and the digits, no trailing blank.
std::string numberText(int64_t value);
// "65", "-3": number text without its leading blank.
std::string trimmedNumberText(int64_t value);

class TextWriter {
 public:
  // A channel over a sink that someone else owns and closes after it.
  TextWriter(ChannelKind kind, OutputFile& sink,
             OutputEncoding encoding = OutputEncoding::CodePage437);
  // A channel that owns its sink.
  TextWriter(ChannelKind kind, std::unique_ptr<OutputFile> sink,
             OutputEncoding encoding = OutputEncoding::CodePage437);
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // A text item: the bytes as they are, read as code page 437.
  void text(std::string_view bytes);
  // A text item in the system's own encoding: a file name, an argument as
  // typed, the system's words for a failure. On the console it is never
  // translated from code page 437; on a file channel it is a text item.
  void systemText(std::string_view bytes);
  // A number item: sign position, digits, one trailing blank.
  void number(int64_t value);
  // CR LF; the column becomes 0.
  void lineEnd();
  // A text item and its line end: a whole line, such as a filled line of a
  // body. A file line's column is 0 after it whatever the bytes held, so
  // they are copied without being counted.
  void textLine(std::string_view bytes) {
    // A file line that fits the buffer is the common case of a body line.
    if (kind_ != ChannelKind::Console && bytes.size() + 2 <= kFlushSize - used_) {
      char* end = buffer_.get() + used_;
      if (!bytes.empty()) std::memcpy(end, bytes.data(), bytes.size());
      end[bytes.size()] = '\r';
      end[bytes.size() + 1] = '\n';
      used_ += bytes.size() + 2;
      column_ = 0;
      countedTo_ = used_;
      return;
    }
    slowTextLine(bytes);
  }
  // The free part of a file channel's buffer, for a caller that writes
  // many whole lines in a row (the filler) straight into it: at least
  // `least` bytes from `next` to `end`, the buffer handed to the sink first
  // when fewer are free. Both are null on the console, whose lines keep to
  // textLine, and when `least` is more than the buffer holds.
  struct LineSpace {
    char* next;
    char* end;
  };
  LineSpace lineSpace(size_t least);
  // The space from lineSpace is used up to `next`, each line written into
  // it closed by CR LF. Nothing else may be written between the two calls.
  void linesWritten(const char* next) {
    size_t used = static_cast<size_t>(next - buffer_.get());
    if (used == used_) return;
    used_ = used;
    column_ = 0;
    countedTo_ = used_;
  }
  // Moves so that the next character lands in `column` (counted from 1),
  // starting a new line when the current column is already past it.
  void moveToColumn(int column);
  // A template line ("&" takes a string, a run of n "#" a number right-
  // aligned in n positions), closed by a line end. No width rule inside.
  void templateLine(std::string_view pattern,
                    std::initializer_list<std::string_view> strings, int64_t count = 0);
  // Raw bytes without the console's width rule or CR/LF translation: the
  // question prompt.
  void prompt(std::string_view bytes);

  int64_t column() const {
    countColumns();
    return column_;
  }
  // The console is opened before the command line is read; bytes already
  // written keep the encoding they were written in.
  void setEncoding(OutputEncoding encoding);
  OutputEncoding encoding() const { return encoding_; }
  // Hands buffered bytes to the sink.
  void flush();
  // Flushes and completes the sink's writes, without yet putting a created
  // document in place (close then does only that); false when any write
  // failed.
  bool finish();
  // Flushes and closes the sink; returns false when any write failed.
  bool close();
  // Gives the channel up without completing it: a created document leaves
  // no trace.
  void discard();
  bool failed() const { return failed_; }
  // The system's words for the sink's first failure.
  std::string failureReason() const;

 private:
  static constexpr size_t kFlushSize = 64 * 1024;

  void slowTextLine(std::string_view bytes);
  void applyWidthRule(size_t itemLength);
  // Counts columns, no width rule; `systemBytes` for a system text.
  void put(std::string_view bytes, bool systemBytes = false);
  // Into the buffer, translated when the console writes UTF-8 and the
  // bytes are code page 437.
  void emitShown(std::string_view bytes, bool systemBytes);
  // Brings the column of a file channel up to date with the buffer.
  void countColumns() const;
  void emit(std::string_view bytes);  // into the buffer, no counting

  ChannelKind kind_;
  OutputFile& sink_;
  // Allocated once at its full size; `used_` bytes of it are waiting.
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  // A file's column is counted only when asked for or before the buffer
  // goes to the sink, since few lines ever ask: the buffer's bytes from
  // countedTo_ on are not counted yet. The console counts as it writes.
  mutable int64_t column_ = 0;
  mutable size_t countedTo_ = 0;
  OutputEncoding encoding_;
  // The UTF-8 form of the buffer (of an item on the console), kept to
  // reuse its allocation.
  std::string encoded_;
  bool failed_ = false;
  bool closed_ = false;
  // Set for a channel that owns its sink; destroyed after the last flush.
  std::unique_ptr<OutputFile> ownedSink_;
};

}  // namespace kestron

#endif  // KESTRON_OUTPUT_TEXT_WRITER_H_
