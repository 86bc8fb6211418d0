#include "text/line_filler.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "output/text_writer.h"
#include "text/byte_copy.h"
#include "text/byte_scan.h"

namespace kestron {
namespace {

constexpr int32_t kDefaultTabWidth = 5;
constexpr int32_t kLargestWidth = 32767;

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kNulMarker = '\0';
// The bytes a short copy moves at once.
constexpr size_t kShortCopy = 16;

// One test and one bit instead of four comparisons.
bool isDelimiter(char c) {
  constexpr uint64_t kDelimiters = (uint64_t{1} << kBlank) | (uint64_t{1} << kTab) |
                                   (uint64_t{1} << kLineFeed) |
                                   (uint64_t{1} << kNulMarker);
  auto byte = static_cast<unsigned char>(c);
  return byte <= kBlank && ((kDelimiters >> byte) & 1) != 0;
}

std::string_view withoutTrailingBlanks(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && line[end - 1] == kBlank) --end;
  return line.substr(0, end);
}

// One call's working state. Positions in the window and columns in the
// line count from 1; the window is the body from `start` (0-based) on,
// `windowLength` bytes long. The line is built in a buffer the caller
// keeps, so that lines with TABs or markers cost no allocation either.
class LineBuilder {
 public:
  LineBuilder(std::string_view body, int64_t start, int64_t width, int64_t tabWidth,
              int32_t& remaining, std::string& line)
      : body_(body),
        bodyLength_(static_cast<int64_t>(body.size())),
        width_(width),
        tabWidth_(tabWidth),
        remaining_(remaining),
        start_(start),
        line_(line) {
    windowLength_ = std::clamp<int64_t>(bodyLength_ - start_, 0, width_);
    checkChar_ = nextChar();
    // A line is never longer than the width; the buffer keeps that size
    // from line to line and the line is its first lineLength_ bytes. The
    // bytes behind it are room for short copies made 16 bytes at a time.
    auto size = static_cast<size_t>(width_) + kShortCopy;
    if (line_.size() < size) line_.resize(size);
  }

  // Places the words before window position `end` (1-based, exclusive) at
  // once: none of those bytes is a TAB, an LF or a NUL marker, so every
  // blank among them fits behind its word and the line grows as a plain
  // copy of the window up to the last of those blanks.
  void placePlainWords(int64_t end);

  std::string_view build();

 private:
  // The body byte behind the window's last byte, or none at the body's end.
  std::optional<char> nextChar() const {
    int64_t at = start_ + windowLength_;
    if (at < 0 || at >= bodyLength_) return std::nullopt;
    return body_[static_cast<size_t>(at)];
  }
  char windowByte(int64_t position) const {
    return body_[static_cast<size_t>(start_ + position - 1)];
  }
  // Whether k bytes fit at the current column.
  bool fits(int64_t k) const { return lineColumn_ + k - 1 <= width_; }
  // Copies the k window bytes from windowPos on at the current column;
  // the columns a TAB skipped before it are blanks.
  // A word or a TAB's blanks of at most 16 bytes are put in as 16 bytes,
  // where the body and the buffer hold them: the bytes behind fall behind
  // the line and are written over or never used.
  void copy(int64_t k) {
    auto at = static_cast<size_t>(lineColumn_ - 1);
    auto length = static_cast<size_t>(k);
    if (at + length + kShortCopy > line_.size()) line_.resize(at + length + kShortCopy);
    char* line = line_.data();
    if (at > lineLength_) {
      if (at - lineLength_ <= kShortCopy) {
        std::memset(line + lineLength_, kBlank, kShortCopy);
      } else {
        std::memset(line + lineLength_, kBlank, at - lineLength_);
      }
    }
    if (length != 0) {
      auto from = static_cast<size_t>(start_ + windowPos_ - 1);
      if (length <= kShortCopy && from + kShortCopy <= body_.size()) {
        std::memcpy(line + at, body_.data() + from, kShortCopy);
      } else {
        std::memcpy(line + at, body_.data() + from, length);
      }
    }
    lineLength_ = at + length;
  }
  void use(int64_t bytes) { remaining_ = static_cast<int32_t>(remaining_ - bytes); }
  // The first delimiter at or after windowPos, 0 when there is none:
  // looked for 16 window bytes at a time, the last few one by one.
  int64_t firstDelimiter() const {
    int64_t d = windowPos_;
    for (; d + 15 <= windowLength_; d += 16) {
      uint32_t mask = delimiterMask16(body_.data() + start_ + d - 1);
      if (mask != 0) return d + std::countr_zero(mask);
    }
    for (; d <= windowLength_; ++d) {
      if (isDelimiter(windowByte(d))) return d;
    }
    return 0;
  }

  // The steps for the delimiter found at window position d; those that
  // return a flag return true while the line goes on.
  void placeRestOfWindow();
  bool placeBlank(int64_t d);
  bool placeTab(int64_t d);
  void placeLineFeed(int64_t d);
  bool placeNulMarker(int64_t d);

  std::string_view body_;
  int64_t bodyLength_;
  int64_t width_;
  int64_t tabWidth_;
  int32_t& remaining_;
  int64_t start_;
  int64_t windowLength_ = 0;
  int64_t windowPos_ = 1;
  int64_t lineColumn_ = 1;
  int64_t tabFill_ = 0;
  std::optional<char> checkChar_;
  std::string& line_;
  size_t lineLength_ = 0;
};

void LineBuilder::placePlainWords(int64_t end) {
  const char* window = body_.data() + start_;
  size_t blank = lastBlank(window, static_cast<size_t>(end - 1));
  if (blank == static_cast<size_t>(end - 1)) return;
  int64_t placed = static_cast<int64_t>(blank) + 1;
  std::memcpy(line_.data(), window, static_cast<size_t>(placed));
  lineLength_ = static_cast<size_t>(placed);
  lineColumn_ = windowPos_ = placed + 1;
  use(placed);
}

std::string_view LineBuilder::build() {
  bool goesOn = true;
  while (goesOn && windowPos_ <= width_ && lineColumn_ <= width_) {
    int64_t d = firstDelimiter();
    if (d == 0) {
      placeRestOfWindow();
      break;
    }
    switch (windowByte(d)) {
      case kBlank:
        goesOn = placeBlank(d);
        break;
      case kTab:
        goesOn = placeTab(d);
        break;
      case kLineFeed:
        placeLineFeed(d);
        goesOn = false;
        break;
      default:
        goesOn = placeNulMarker(d);
        break;
    }
  }
  return withoutTrailingBlanks({line_.data(), lineLength_});
}

void LineBuilder::placeRestOfWindow() {
  if (windowPos_ == 1) {
    // The whole window is one word: a word longer than the line is cut
    // after `width` bytes and its rest begins the next line.
    copy(windowLength_);
    use(windowLength_);
    return;
  }
  // The word at the window's end is complete only when the byte examined
  // behind it is a blank, an LF or the end of the body; it is then placed
  // and that byte is used up with it.
  int64_t n = windowLength_ - windowPos_ + 1;
  bool complete = !checkChar_ || *checkChar_ == kBlank || *checkChar_ == kLineFeed;
  if (complete && fits(n)) {
    copy(n);
    use(n + 1);
  }
}

bool LineBuilder::placeBlank(int64_t d) {
  int64_t k = d - windowPos_;
  if (k > width_ - lineColumn_) return false;
  copy(k + 1);
  lineColumn_ += k + 1;
  use(k + 1);
  windowPos_ = d + 1;
  return true;
}

bool LineBuilder::placeTab(int64_t d) {
  int64_t k = d - windowPos_;
  if (!fits(k)) return false;
  // The TAB takes its own column c and runs to the next stop; a TAB whose
  // column is a multiple of the tab width takes tab width + 1 columns.
  int64_t c = lineColumn_ + k;
  int64_t stop = ((c + tabWidth_) / tabWidth_) * tabWidth_;
  tabFill_ += stop - c + 1;
  copy(k);
  lineColumn_ = stop + 1;
  use(k + 1);
  windowPos_ = d + 1;
  if (stop > width_) return false;
  int64_t checkPos = width_ - tabFill_ + 1;
  checkChar_ = checkPos >= 1 && checkPos <= windowLength_
                   ? std::optional<char>(windowByte(checkPos))
                   : std::nullopt;
  return true;
}

void LineBuilder::placeLineFeed(int64_t d) {
  int64_t k = d - windowPos_;
  if (!fits(k)) return;
  copy(k);
  use(k + 1);
}

bool LineBuilder::placeNulMarker(int64_t d) {
  int64_t k = d - windowPos_;
  if (!fits(k)) return false;
  copy(k);
  lineColumn_ += k;  // the marker takes no column
  use(k + 1);
  windowPos_ = d + 1;
  // The window grows by the byte behind it, so a marker costs no room.
  if (nextChar()) ++windowLength_;
  checkChar_ = nextChar();
  return true;
}

// A window without TAB and NUL marker (up to its first LF) is the common
// case of typed text. Its columns are its positions, so every blank before
// the window's end or its LF fits, and the line is the window's first
// bytes: only where it ends has to be found.
// Inlined: it is the whole of most lines' work.
[[gnu::always_inline]] inline std::string_view plainLine(std::string_view body,
                                                         int64_t start, int64_t width,
                                                         int64_t windowLength,
                                                         int64_t lineFeed,
                                                         int32_t& remaining) {
  const char* window = body.data() + start;
  auto use = [&remaining](int64_t bytes) {
    remaining = static_cast<int32_t>(remaining - bytes);
  };
  if (lineFeed >= 0) {
    // The line ends at the LF, which is used up with it.
    use(lineFeed + 1);
    return withoutTrailingBlanks({window, static_cast<size_t>(lineFeed)});
  }
  size_t length = static_cast<size_t>(windowLength);
  size_t blank = lastBlank(window, length);
  if (blank == length) {
    // One word fills the window: it is cut at the line's end, or it is
    // the body's last word.
    use(windowLength);
    return {window, length};
  }
  int64_t placed = static_cast<int64_t>(blank) + 1;
  if (placed == width) {
    // A blank in the line's last column ends the line.
    use(placed);
    return withoutTrailingBlanks({window, length});
  }
  // The word at the window's end is complete when a blank, an LF or the
  // end of the body follows; it is placed and that byte is used up.
  int64_t behind = start + windowLength;
  bool complete = behind >= static_cast<int64_t>(body.size()) ||
                  body[static_cast<size_t>(behind)] == kBlank ||
                  body[static_cast<size_t>(behind)] == kLineFeed;
  if (complete) {
    use(windowLength + 1);
    return withoutTrailingBlanks({window, length});
  }
  use(placed);
  return withoutTrailingBlanks({window, static_cast<size_t>(placed)});
}

// A line whose window holds a TAB or a NUL marker before any LF, `plain`
// bytes into the window: the words before it are placed at once, the rest
// step by step. Kept out of line, the plain lines' path stays short.
[[gnu::noinline]] std::string_view builtLine(std::string_view body, int64_t start,
                                             int32_t width, int32_t tabWidth,
                                             int64_t plain, int32_t& remaining,
                                             std::string& scratch) {
  LineBuilder builder(body, start, width, tabWidth, remaining, scratch);
  builder.placePlainWords(plain + 1);
  return builder.build();
}

// Widths outside 1 to 32767 and tab widths below 2 never come from a valid
// run; they are brought into range so that every call ends and uses at
// least one byte while bytes remain.
int32_t usableWidth(int32_t width) { return std::clamp(width, 1, kLargestWidth); }
int32_t usableTabWidth(int32_t tabWidth) {
  return tabWidth < 2 ? kDefaultTabWidth : tabWidth;
}

// The body position where the line starts, or -1 when nothing remains.
int64_t lineStart(std::string_view body, int32_t& remaining) {
  int64_t bodyLength = static_cast<int64_t>(body.size());
  if (remaining > bodyLength) {
    remaining = static_cast<int32_t>(
        std::min<int64_t>(bodyLength, std::numeric_limits<int32_t>::max()));
  }
  if (remaining <= 0) return -1;
  // The line starts at body position bodyLength - remaining + 1.
  return bodyLength - remaining;
}

// The line that starts at body position `start` (0-based), given the
// position of the first NUL marker, TAB or LF at or after it (or any
// position at or beyond the window's end when the window holds none).
// Inlined into the loop over a whole body, whose remaining count then
// stays in a register: the out-of-line builder gets a copy of it.
[[gnu::always_inline]] inline std::string_view fillAt(std::string_view body,
                                                      int32_t width, int32_t tabWidth,
                                                      int64_t start, int64_t runEnd,
                                                      int32_t& remaining,
                                                      std::string& scratch) {
  int64_t windowLength =
      std::min<int64_t>(static_cast<int64_t>(body.size()) - start, width);
  int64_t plain = runEnd - start;
  if (plain >= windowLength) {
    return plainLine(body, start, width, windowLength, -1, remaining);
  }
  if (body[static_cast<size_t>(runEnd)] == kLineFeed) {
    // Only the bytes before the first LF can hold a TAB or a marker that
    // matters to this line.
    return plainLine(body, start, width, windowLength, plain, remaining);
  }
  int32_t left = remaining;
  std::string_view line = builtLine(body, start, width, tabWidth, plain, left, scratch);
  remaining = left;
  return line;
}

// Where a line ends in a window of plain bytes followed by at least one
// more plain byte: the line's length without trailing blanks and the body
// bytes it uses. The same choices as plainLine, in the same order.
struct PlainCut {
  size_t length;
  int64_t used;
};

[[gnu::always_inline]] inline size_t trimmedLength(const char* window, size_t length) {
  while (length > 0 && window[length - 1] == kBlank) --length;
  return length;
}

[[gnu::always_inline]] inline PlainCut cutPlainWindow(const char* window, int64_t width) {
  auto last = static_cast<size_t>(width - 1);
  if (window[last] == kBlank) {
    // A blank in the line's last column ends the line.
    return {trimmedLength(window, last), width};
  }
  size_t blank = lastBlank(window, last);
  if (blank == last) {
    // One word fills the window: it is cut at the line's end.
    return {static_cast<size_t>(width), width};
  }
  if (window[width] == kBlank) {
    // The word at the window's end is complete; the blank behind it is
    // used up with it.
    return {static_cast<size_t>(width), width + 1};
  }
  return {trimmedLength(window, blank), static_cast<int64_t>(blank) + 1};
}

// The same cut for a width of at least 16, from one look at the window's
// last 15 bytes and the byte behind it: a word is rarely longer than 14
// bytes, so the last blank lies among them and the three choices are
// read off one mask; a longer word takes the general way.
[[gnu::always_inline]] inline PlainCut cutWideWindow(const char* window, int64_t width) {
  constexpr uint32_t kBehind = 1u << 15;
  constexpr uint32_t kLast = 1u << 14;
  uint32_t blanks = blankMask16(window + width - 15);
  if ((blanks & kLast) != 0) {
    return {trimmedLength(window, static_cast<size_t>(width - 1)), width};
  }
  uint32_t inside = blanks & (kLast - 1);
  if (inside == 0) return cutPlainWindow(window, width);
  if ((blanks & kBehind) != 0) return {static_cast<size_t>(width), width + 1};
  auto blank = static_cast<size_t>(width - 15 + 31 - std::countl_zero(inside));
  return {trimmedLength(window, blank), static_cast<int64_t>(blank) + 1};
}

// One step of a body line's copy: 64 bytes, as a few vector moves.
struct CopyStep {
  static void copy(char* to, const char* from) { copy64(to, from); }
};

// The lines of a body written straight into the document's buffer: the
// write position stays in a register instead of going through the writer
// for every line. The console has no such space; its lines go through
// textLine.
class LineOutput {
 public:
  // `body` is the run of bytes most lines are taken from, none longer
  // than `width`.
  LineOutput(TextWriter& document, std::string_view body, int64_t width)
      : document_(document),
        bodyEnd_(body.data() + body.size()),
        copyLength_((static_cast<size_t>(width) + kCopyStep - 1) / kCopyStep *
                    kCopyStep) {}
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  // Body lines are copied in steps of a fixed size, which compile to a few
  // vector moves instead of a call: at most copyLength() bytes, read from
  // the body and written into the buffer, where the excess is overwritten
  // by the next line or never handed on.
  size_t copyLength() const { return copyLength_; }
  // Whether the buffer has room for the copy of any body line and its end.
  bool hasRoom() const { return next_ < roomEnd_; }
  // A body line where hasRoom() holds and the body holds copyLength()
  // bytes from `bytes` on.
  // `Step` copies one step (64 bytes).
  template <typename Step = struct CopyStep>
  void copyBodyLine(const char* bytes, size_t length) {
    for (size_t done = 0; done < length; done += kCopyStep) {
      Step::copy(next_ + done, bytes + done);
    }
    std::memcpy(next_ + length, "\r\n", 2);
    next_ += length + 2;
  }
  // A body line anywhere.
  void bodyLine(const char* bytes, size_t length) {
    if (!hasRoom() && !makeRoom(copyLength_ + 2)) {
      document_.textLine({bytes, length});
      return;
    }
    if (static_cast<size_t>(bodyEnd_ - bytes) < copyLength_) {
      line(bytes, length);
      return;
    }
    copyBodyLine(bytes, length);
  }
  // Any line.
  void line(const char* bytes, size_t length) {
    if (static_cast<size_t>(end_ - next_) < length + 2) {
      if (!makeRoom(length + 2)) {
        document_.textLine({bytes, length});
        return;
      }
    }
    if (length != 0) std::memcpy(next_, bytes, length);
    std::memcpy(next_ + length, "\r\n", 2);
    next_ += length + 2;
  }
  void line(std::string_view bytes) { line(bytes.data(), bytes.size()); }
  // Hands the lines written so far to the writer.
  void finish() {
    if (next_ != nullptr) document_.linesWritten(next_);
    next_ = end_ = roomEnd_ = nullptr;
  }

 private:
  static constexpr size_t kCopyStep = 64;

  // The write position goes in and out by value, so that it can stay in
  // a register between the lines.
  [[gnu::noinline]] static TextWriter::LineSpace handOver(TextWriter& document,
                                                          char* next, size_t least) {
    if (next != nullptr) document.linesWritten(next);
    return document.lineSpace(least);
  }
  bool makeRoom(size_t least) {
    TextWriter::LineSpace space = handOver(document_, next_, least);
    next_ = space.next;
    end_ = space.end;
    // hasRoom() holds while a copy and its line end fit, that is while
    // next_ stays below roomEnd_; never once the space is smaller.
    roomEnd_ = static_cast<size_t>(end_ - next_) >= copyLength_ + 2
                   ? end_ - copyLength_ - 1
                   : next_;
    return next_ != nullptr;
  }

  TextWriter& document_;
  const char* bodyEnd_;
  size_t copyLength_;
  char* next_ = nullptr;
  char* end_ = nullptr;
  char* roomEnd_ = nullptr;
};

}  // namespace

std::string_view fillLine(std::string_view body, int32_t width, int32_t tabWidth,
                          int32_t& remaining, std::string& scratch) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
  int64_t start = lineStart(body, remaining);
  if (start < 0) return {};
  // A single line looks no further than its window.
  size_t windowEnd = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(body.size()), start + width));
  int64_t runEnd = static_cast<int64_t>(
      firstRunEnd(body.data(), static_cast<size_t>(start), windowEnd));
  return fillAt(body, width, tabWidth, start, runEnd, remaining, scratch);
}

namespace {

// The whole-body loop, with the run-end search and the copy step `Scan`
// gives: compiled once as it stands and, where the processor may have
// them, once more for 32-byte vectors, which halve the steps of both.
template <typename Scan>
[[gnu::always_inline]] inline int32_t fillWholeBody(std::string_view body, int32_t width,
                                                    int32_t tabWidth,
                                                    std::string& scratch,
                                                    TextWriter& document) {
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(body.size()),
                                         std::numeric_limits<int32_t>::max());
  body = body.substr(0, static_cast<size_t>(size));
  LineOutput out(document, body, width);
  if (size == 0) {
    // An empty body still gives its one empty line.
    out.line(body.data(), 0);
    out.finish();
    return 0;
  }
  const char* bytes = body.data();
  // Lines that start before this may be copied in whole steps.
  const int64_t copyEnd = size - static_cast<int64_t>(out.copyLength());
  // The next line starts at body position `start` (0-based); no NUL
  // marker, TAB or LF lies between it and runEnd, which is one or the
  // body's end. Lines start further on with every line, so one search
  // serves every line that starts before it.
  int64_t start = 0;
  int64_t runEnd = -1;
  while (start < size) {
    if (start > runEnd) {
      runEnd = static_cast<int64_t>(Scan::firstRunEnd(bytes, static_cast<size_t>(start),
                                                      static_cast<size_t>(size)));
    }
    int64_t plain = runEnd - start;
    if (plain > width) {
      // The window and the byte behind it lie inside the run: the lines of
      // a paragraph, written without any further check while the buffer
      // has room.
      if (width >= 16) {
        int64_t stop = std::min(runEnd - width, copyEnd);
        while (start < stop && out.hasRoom()) {
          PlainCut cut = cutWideWindow(bytes + start, width);
          out.template copyBodyLine<typename Scan::Step>(bytes + start, cut.length);
          start += cut.used;
        }
        if (start + width >= runEnd) continue;
      }
      PlainCut cut = cutPlainWindow(bytes + start, width);
      out.bodyLine(bytes + start, cut.length);
      start += cut.used;
      continue;
    }
    if (plain < width && runEnd < size && bytes[runEnd] == kLineFeed) {
      // The line ends at the LF, which is used up with it.
      size_t length = trimmedLength(bytes + start, static_cast<size_t>(plain));
      if (start < copyEnd && out.hasRoom()) {
        out.template copyBodyLine<typename Scan::Step>(bytes + start, length);
      } else {
        out.bodyLine(bytes + start, length);
      }
      start = runEnd + 1;
      // The empty lines between paragraphs: an LF right behind an LF.
      while (start < size && bytes[start] == kLineFeed && out.hasRoom()) {
        out.template copyBodyLine<typename Scan::Step>(bytes + start, 0);
        ++start;
      }
      continue;
    }
    auto remaining = static_cast<int32_t>(size - start);
    out.line(fillAt(body, width, tabWidth, start, runEnd, remaining, scratch));
    // The filler uses at least one byte per line while any remain; this
    // only guards the loop.
    if (size - remaining <= start) break;
    start = size - remaining;
  }
  out.finish();
  return static_cast<int32_t>(size - start);
}

struct NarrowScan {
  using Step = CopyStep;
  static size_t firstRunEnd(const char* bytes, size_t from, size_t to) {
    return kestron::firstRunEnd(bytes, from, to);
  }
};

// Both loops have every call in them inlined (flatten), the wide one so
// that its copies and searches are compiled for the wide vectors too.
[[gnu::flatten]] int32_t fillNarrow(std::string_view body, int32_t width,
                                    int32_t tabWidth, std::string& scratch,
                                    TextWriter& document) {
  return fillWholeBody<NarrowScan>(body, width, tabWidth, scratch, document);
}

#if defined(KESTRON_WIDE_SCAN)
// A step as two 32-byte moves.
struct WideCopyStep {
  [[gnu::target("avx2")]] static void copy(char* to, const char* from) {
    avx2::copy64(to, from);
  }
};

struct WideScan {
  using Step = WideCopyStep;
  [[gnu::target("avx2")]] static size_t firstRunEnd(const char* bytes, size_t from,
                                                    size_t to) {
    return avx2::firstRunEnd(bytes, from, to);
  }
};

[[gnu::target("avx2"), gnu::flatten]] int32_t fillWide(std::string_view body,
                                                       int32_t width, int32_t tabWidth,
                                                       std::string& scratch,
                                                       TextWriter& document) {
  return fillWholeBody<WideScan>(body, width, tabWidth, scratch, document);
}
#endif

}  // namespace

int32_t writeFilledLines(std::string_view body, int32_t width, int32_t tabWidth,
                         std::string& scratch, TextWriter& document) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
#if defined(KESTRON_WIDE_SCAN)
  if (__builtin_cpu_supports("avx2")) {
    return fillWide(body, width, tabWidth, scratch, document);
  }
#endif
  return fillNarrow(body, width, tabWidth, scratch, document);
}

int32_t writeFilledLinesNarrow(std::string_view body, int32_t width, int32_t tabWidth,
                               std::string& scratch, TextWriter& document) {
  return fillNarrow(body, usableWidth(width), usableTabWidth(tabWidth), scratch,
                    document);
}

FilledLines::FilledLines(std::string_view body, int32_t width, int32_t tabWidth,
                         std::string& scratch)
    : body_(body.substr(
          0, std::min<size_t>(body.size(), std::numeric_limits<int32_t>::max()))),
      width_(usableWidth(width)),
      tabWidth_(usableTabWidth(tabWidth)),
      remaining_(static_cast<int32_t>(body_.size())),
      scratch_(scratch) {}

size_t FilledLines::next(FilledLine* lines, size_t capacity) {
  const auto size = static_cast<int64_t>(body_.size());
  if (capacity == 0) return 0;
  if (remaining_ <= 0) {
    // An empty body still gives its one empty line.
    if (!first_ || size != 0) return 0;
    first_ = false;
    lines[0] = {{}, remaining_};
    return 1;
  }
  first_ = false;
  // Local copies, kept in registers through the batch.
  int32_t remaining = remaining_;
  int64_t runEnd = runEnd_;
  const char* const bodyStart = body_.data();
  const char* const bodyEnd = body_.data() + body_.size();
  size_t count = 0;
  while (count < capacity && remaining > 0) {
    int64_t start = size - remaining;
    if (start > runEnd) {
      runEnd = static_cast<int64_t>(
          firstRunEnd(bodyStart, static_cast<size_t>(start), static_cast<size_t>(size)));
    }
    int32_t before = remaining;
    std::string_view line =
        fillAt(body_, width_, tabWidth_, start, runEnd, remaining, scratch_);
    // The filler uses at least one byte per line while any remain; this
    // only guards the loop.
    if (remaining >= before) remaining = 0;
    lines[count++] = {line, remaining};
    if (!line.empty() && (std::less<const char*>()(line.data(), bodyStart) ||
                          !std::less<const char*>()(line.data(), bodyEnd))) {
      break;
    }
  }
  remaining_ = remaining;
  runEnd_ = runEnd;
  return count;
}

std::string nextLine(std::string_view body, int32_t width, int32_t tabWidth,
                     int32_t& remaining) {
  std::string scratch;
  return std::string(fillLine(body, width, tabWidth, remaining, scratch));
}

}  // namespace kestron

// The whole-body loop once more, for flowed lines: a line the filler broke
// keeps the blanks its break used up (NUL markers among them passed over)
// and gets one more, which a reader of flowed text takes as the soft line
// break, and a broken line of nothing but blanks, TABs and markers keeps
// the columns they took; a line that ended at an LF or at the body's end
// is written as in a document. A line that begins, as written, with a
// blank, ">" or "From " gets a blank in front (so every broken line of
// blanks, and "From" broken behind its blank), and a signature mark "-- "
// keeps its blank.
namespace kestron {
namespace {

struct NarrowExactCopy {
  [[gnu::always_inline]] static void copy(char* to, const char* from, size_t n) {
    copyExact(to, from, n);
  }
};

#if defined(KESTRON_WIDE_SCAN)
struct WideExactCopy {
  [[gnu::target("avx2")]] static void copy(char* to, const char* from, size_t n) {
    avx2::copyExact(to, from, n);
  }
};
#endif

// The flowed lines' search finds the end of a plain run (a NUL marker, a
// TAB or an LF) and any byte that makes the body other than plain at once:
// the first byte that is not printable ASCII.
struct FlowedNarrowScan {
  static size_t firstStop(const char* bytes, size_t from, size_t to) {
    return firstUnprintable(bytes, from, to);
  }
};

#if defined(KESTRON_WIDE_SCAN)
struct FlowedWideScan {
  [[gnu::target("avx2")]] static size_t firstStop(const char* bytes, size_t from,
                                                  size_t to) {
    return avx2::firstUnprintable(bytes, from, to);
  }
};
#endif

// Whether `length` bytes from `bytes` on may be in a plain body.
bool arePlainBytes(const char* bytes, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    if (!isPrintableByte(bytes[k]) && !endsPlainRun(bytes[k])) return false;
  }
  return true;
}

// Whether a line that ended where the text did gets the stuffing blank in
// front: one that begins with a blank, ">" or "From ".
[[gnu::always_inline]] inline bool isStuffed(const char* line, size_t length) {
  if (length == 0) return false;
  const char first = line[0];
  return first == kBlank || first == '>' ||
         (first == 'F' && length >= 5 && std::memcmp(line + 1, "rom ", 4) == 0);
}

// The same for a line the filler broke, decided on the line as written:
// blanks follow its `length` bytes (at least the soft one), so an empty
// line begins with a blank, and so does "From" with what follows it.
[[gnu::always_inline]] inline bool isStuffedBroken(const char* line, size_t length) {
  if (length == 0) return true;
  const char first = line[0];
  return first == kBlank || first == '>' ||
         (first == 'F' && length >= 4 && std::memcmp(line + 1, "rom", 3) == 0 &&
          (length == 4 || line[4] == kBlank));
}

// The blanks (a TAB counting as one) at the end of the body bytes a line
// used up, NUL markers among them passed over: they take no column, and a
// blank before them parts two words all the same.
size_t usedBlanks(std::string_view used) {
  size_t count = 0;
  for (size_t at = used.size(); at > 0; --at) {
    const char c = used[at - 1];
    if (c == kBlank || c == kTab) {
      ++count;
    } else if (c != kNulMarker) {
      break;
    }
  }
  return count;
}

// The columns the body bytes of a broken line took that holds nothing but
// blanks, TABs and NUL markers: its indentation, kept as blanks.
size_t usedColumns(std::string_view used, int64_t tabWidth) {
  int64_t column = 1;
  for (char c : used) {
    if (c == kTab) {
      column = ((column + tabWidth) / tabWidth) * tabWidth + 1;
    } else if (c != kNulMarker) {
      ++column;
    }
  }
  return static_cast<size_t>(column - 1);
}

// Flowed lines written into a string from a position on; the string grows
// when a line needs it, and only the bytes of the lines are written.
template <typename Copy, bool kCrLf>
class FlowedOutput {
 public:
  FlowedOutput(std::string& room, size_t at, int64_t width, int64_t tabWidth)
      : room_(room),
        next_(room.data() + at),
        end_(room.data() + room.size()),
        // The stuffing blank, the bytes a break used (the width and one
        // blank), the soft blank and the line end.
        most_(static_cast<size_t>(width) + 5),
        tabWidth_(tabWidth) {}
  FlowedOutput(const FlowedOutput&) = delete;
  FlowedOutput& operator=(const FlowedOutput&) = delete;

  // Makes room for a line of a run, as long as the width allows.
  void keepRoom() {
    if (static_cast<size_t>(end_ - next_) < most_) grow(most_);
  }
  // A line the filler broke inside a run of plain bytes: the `length`
  // bytes of the line, then the blanks up to `used`.
  void brokenLine(const char* bytes, size_t length, size_t used) {
    char* put = next_;
    if (!continued_ && isStuffedBroken(bytes, length)) *put++ = kBlank;
    continued_ = false;
    Copy::copy(put, bytes, used);
    put += used;
    if (used == 2 && bytes[0] == '-' && bytes[1] == '-') {
      // Written "-- ", the line would be read as a signature mark.
      next_ = put;
      continued_ = true;
      return;
    }
    *put++ = kBlank;
    next_ = lineEnd(put);
  }
  // A line that ended at an LF: its `length` bytes, `plain` bytes before
  // the LF in all.
  void endedLine(const char* bytes, size_t length, size_t plain) {
    char* put = next_;
    const bool starts = !continued_;
    continued_ = false;
    if (starts && isStuffed(bytes, length)) *put++ = kBlank;
    // A signature mark keeps its blank.
    if (starts && length == 2 && plain == 3 && bytes[0] == '-' && bytes[1] == '-') {
      length = 3;
    }
    Copy::copy(put, bytes, length);
    next_ = lineEnd(put + length);
  }
  void emptyLine() {
    continued_ = false;
    next_ = lineEnd(next_);
  }
  // Any line, with the body bytes it used up and whether it ended there.
  void line(std::string_view line, std::string_view used, bool hard) {
    // A broken line keeps the blanks its break used up; one of nothing but
    // blanks, TABs and markers keeps the columns they took.
    const size_t blanks = hard           ? 0
                          : line.empty() ? usedColumns(used, tabWidth_)
                                         : usedBlanks(used);
    const size_t most = line.size() + blanks + 5;
    if (static_cast<size_t>(end_ - next_) < most) grow(most);
    char* put = next_;
    const bool starts = !continued_;
    continued_ = false;
    if (starts && (hard ? isStuffed(line.data(), line.size())
                        : isStuffedBroken(line.data(), line.size()))) {
      *put++ = kBlank;
    }
    if (hard && starts && line == "--" && used.starts_with("-- ") && used.size() <= 4) {
      line = "-- ";
    }
    if (!line.empty()) std::memcpy(put, line.data(), line.size());
    put += line.size();
    if (!hard && blanks == 0 && line == "--") {
      // Written "-- ", a broken line would be read as a signature mark,
      // which is never soft: the next line goes on in this one instead.
      next_ = put;
      continued_ = true;
      return;
    }
    if (!hard) {
      std::memset(put, kBlank, blanks + 1);
      put += blanks + 1;
    }
    next_ = lineEnd(put);
  }
  // Where the lines end in the string.
  size_t finish() const { return static_cast<size_t>(next_ - room_.data()); }

 private:
  static char* lineEnd(char* put) {
    if constexpr (kCrLf) *put++ = '\r';
    *put++ = kLineFeed;
    return put;
  }
  [[gnu::noinline]] void grow(size_t least) {
    const size_t at = finish();
    room_.resize(std::max(2 * room_.size(), at + least));
    next_ = room_.data() + at;
    end_ = room_.data() + room_.size();
  }

  std::string& room_;
  char* next_;
  char* end_;
  size_t most_;
  int64_t tabWidth_;
  // The last line is continued by the next, which then begins no line.
  bool continued_ = false;
};

// The lines found as fillWholeBody finds them; none when the body is not
// plain, found as the search for the ends of plain runs meets a byte of
// another kind (or as the bytes a line built apart used up are looked at).
template <typename Scan, typename Copy, bool kCrLf>
[[gnu::always_inline]] inline std::optional<size_t> fillFlowedBody(
    std::string_view body, int32_t width, int32_t tabWidth, std::string& scratch,
    std::string& room, size_t at) {
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(body.size()),
                                         std::numeric_limits<int32_t>::max());
  body = body.substr(0, static_cast<size_t>(size));
  FlowedOutput<Copy, kCrLf> out(room, at, width, tabWidth);
  out.keepRoom();
  if (size == 0) {
    // An empty body still gives its one empty line.
    out.emptyLine();
    return out.finish();
  }
  const char* bytes = body.data();
  int64_t start = 0;
  int64_t runEnd = -1;
  while (start < size) {
    if (start > runEnd) {
      runEnd = static_cast<int64_t>(
          Scan::firstStop(bytes, static_cast<size_t>(start), static_cast<size_t>(size)));
      if (runEnd < size && !endsPlainRun(bytes[runEnd])) return std::nullopt;
    }
    int64_t plain = runEnd - start;
    if (plain > width) {
      if (width >= 16) {
        // Lines that start before this end before the body's last byte:
        // they are broken lines.
        int64_t stop = std::min(runEnd - width, size - width - 1);
        while (start < stop) {
          out.keepRoom();
          PlainCut cut = cutWideWindow(bytes + start, width);
          out.brokenLine(bytes + start, cut.length, static_cast<size_t>(cut.used));
          start += cut.used;
        }
        if (start + width >= runEnd) continue;
      }
      PlainCut cut = cutPlainWindow(bytes + start, width);
      if (start + cut.used < size) {
        out.keepRoom();
        out.brokenLine(bytes + start, cut.length, static_cast<size_t>(cut.used));
      } else {
        // The body's last line.
        out.line({bytes + start, cut.length},
                 {bytes + start, static_cast<size_t>(size - start)}, true);
      }
      start += cut.used;
      continue;
    }
    if (plain < width && runEnd < size && bytes[runEnd] == kLineFeed) {
      // The line ends at the LF, which is used up with it.
      out.keepRoom();
      out.endedLine(bytes + start,
                    trimmedLength(bytes + start, static_cast<size_t>(plain)),
                    static_cast<size_t>(plain));
      start = runEnd + 1;
      // The empty lines between paragraphs: an LF right behind an LF.
      while (start < size && bytes[start] == kLineFeed) {
        out.keepRoom();
        out.emptyLine();
        ++start;
      }
      continue;
    }
    auto remaining = static_cast<int32_t>(size - start);
    std::string_view line =
        fillAt(body, width, tabWidth, start, runEnd, remaining, scratch);
    const int64_t end = std::min<int64_t>(size, size - remaining);
    // Bytes behind the run's end that the line used were not searched.
    if (end > runEnd + 1 &&
        !arePlainBytes(bytes + runEnd + 1, static_cast<size_t>(end - runEnd - 1))) {
      return std::nullopt;
    }
    std::string_view used(bytes + start, static_cast<size_t>(end - start));
    out.line(line, used, remaining <= 0 || used.ends_with(kLineFeed));
    // The filler uses at least one byte per line while any remain; this
    // only guards the loop.
    if (size - remaining <= start) break;
    start = size - remaining;
  }
  return out.finish();
}

template <bool kCrLf>
[[gnu::flatten]] std::optional<size_t> flowedNarrow(std::string_view body, int32_t width,
                                                    int32_t tabWidth,
                                                    std::string& scratch,
                                                    std::string& room, size_t at) {
  return fillFlowedBody<FlowedNarrowScan, NarrowExactCopy, kCrLf>(body, width, tabWidth,
                                                                  scratch, room, at);
}

#if defined(KESTRON_WIDE_SCAN)
template <bool kCrLf>
[[gnu::target("avx2"), gnu::flatten]] std::optional<size_t> flowedWide(
    std::string_view body, int32_t width, int32_t tabWidth, std::string& scratch,
    std::string& room, size_t at) {
  return fillFlowedBody<FlowedWideScan, WideExactCopy, kCrLf>(body, width, tabWidth,
                                                              scratch, room, at);
}
#endif

}  // namespace

std::optional<size_t> putFlowedBodyLines(std::string_view body, int32_t width,
                                         int32_t tabWidth, std::string& scratch,
                                         std::string& room, size_t at, bool crLf) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
#if defined(KESTRON_WIDE_SCAN)
  if (__builtin_cpu_supports("avx2")) {
    return crLf ? flowedWide<true>(body, width, tabWidth, scratch, room, at)
                : flowedWide<false>(body, width, tabWidth, scratch, room, at);
  }
#endif
  return crLf ? flowedNarrow<true>(body, width, tabWidth, scratch, room, at)
              : flowedNarrow<false>(body, width, tabWidth, scratch, room, at);
}

std::optional<size_t> putFlowedBodyLinesNarrow(std::string_view body, int32_t width,
                                               int32_t tabWidth, std::string& scratch,
                                               std::string& room, size_t at, bool crLf) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
  return crLf ? flowedNarrow<true>(body, width, tabWidth, scratch, room, at)
              : flowedNarrow<false>(body, width, tabWidth, scratch, room, at);
}

}  // namespace kestron
