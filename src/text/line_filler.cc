#include "text/line_filler.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "output/text_writer.h"
#include "text/byte_scan.h"

namespace kestron {
namespace {

constexpr int32_t kDefaultTabWidth = 5;
constexpr int32_t kLargestWidth = 32767;

constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kNulMarker = '\0';

bool isDelimiter(char c) {
  return c == kBlank || c == kTab || c == kLineFeed || c == kNulMarker;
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
  LineBuilder(std::string_view body, int64_t start, int64_t width,
              int64_t tabWidth, int32_t& remaining, std::string& line)
      : body_(body),
        bodyLength_(static_cast<int64_t>(body.size())),
        width_(width),
        tabWidth_(tabWidth),
        remaining_(remaining),
        start_(start),
        line_(line) {
    windowLength_ = std::clamp<int64_t>(bodyLength_ - start_, 0, width_);
    checkChar_ = nextChar();
    line_.clear();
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
  // Copies the k window bytes from windowPos on at the current column.
  void copy(int64_t k) {
    line_.resize(static_cast<size_t>(lineColumn_ - 1), kBlank);
    line_.append(body_.substr(static_cast<size_t>(start_ + windowPos_ - 1),
                              static_cast<size_t>(k)));
  }
  void use(int64_t bytes) {
    remaining_ = static_cast<int32_t>(remaining_ - bytes);
  }
  // The first delimiter at or after windowPos, 0 when there is none.
  int64_t firstDelimiter() const {
    for (int64_t d = windowPos_; d <= windowLength_; ++d) {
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
};

void LineBuilder::placePlainWords(int64_t end) {
  const char* window = body_.data() + start_;
  size_t blank = lastBlank(window, static_cast<size_t>(end - 1));
  if (blank == static_cast<size_t>(end - 1)) return;
  int64_t placed = static_cast<int64_t>(blank) + 1;
  line_.assign(window, static_cast<size_t>(placed));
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
  return withoutTrailingBlanks(line_);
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
  bool complete = !checkChar_ || *checkChar_ == kBlank ||
                  *checkChar_ == kLineFeed;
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
[[gnu::always_inline]] inline std::string_view plainLine(
    std::string_view body, int64_t start, int64_t width, int64_t windowLength,
    int64_t lineFeed, int32_t& remaining) {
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
[[gnu::noinline]] std::string_view builtLine(std::string_view body,
                                             int64_t start, int32_t width,
                                             int32_t tabWidth, int64_t plain,
                                             int32_t& remaining,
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
    remaining = static_cast<int32_t>(std::min<int64_t>(
        bodyLength, std::numeric_limits<int32_t>::max()));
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
[[gnu::always_inline]] inline std::string_view fillAt(
    std::string_view body, int32_t width, int32_t tabWidth, int64_t start,
    int64_t runEnd, int32_t& remaining, std::string& scratch) {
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
  std::string_view line =
      builtLine(body, start, width, tabWidth, plain, left, scratch);
  remaining = left;
  return line;
}

}  // namespace

std::string_view fillLine(std::string_view body, int32_t width,
                          int32_t tabWidth, int32_t& remaining,
                          std::string& scratch) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
  int64_t start = lineStart(body, remaining);
  if (start < 0) return {};
  // A single line looks no further than its window.
  size_t windowEnd =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(body.size()), start + width));
  int64_t runEnd = static_cast<int64_t>(
      firstRunEnd(body.data(), static_cast<size_t>(start), windowEnd));
  return fillAt(body, width, tabWidth, start, runEnd, remaining, scratch);
}

int32_t writeFilledLines(std::string_view body, int32_t width,
                         int32_t tabWidth, std::string& scratch,
                         TextWriter& document) {
  width = usableWidth(width);
  tabWidth = usableTabWidth(tabWidth);
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(body.size()),
                                         std::numeric_limits<int32_t>::max());
  body = body.substr(0, static_cast<size_t>(size));
  auto remaining = static_cast<int32_t>(size);
  // No NUL marker, TAB or LF lies between the line's start and runEnd,
  // which is one or the body's end. Lines start further on with every
  // call, so one search serves every line that starts before it.
  int64_t runEnd = -1;
  while (true) {
    if (remaining <= 0) {
      // An empty body still gives its one empty line.
      if (size == 0) document.textLine({});
      return remaining;
    }
    int32_t before = remaining;
    int64_t start = size - remaining;
    if (start > runEnd) {
      runEnd = static_cast<int64_t>(firstRunEnd(
          body.data(), static_cast<size_t>(start), static_cast<size_t>(size)));
    }
    document.textLine(
        fillAt(body, width, tabWidth, start, runEnd, remaining, scratch));
    // The filler uses at least one byte per line while any remain; this
    // only guards the loop.
    if (remaining >= before) return remaining;
  }
}

FilledLines::FilledLines(std::string_view body, int32_t width,
                         int32_t tabWidth, std::string& scratch)
    : body_(body.substr(0, std::min<size_t>(
                               body.size(),
                               std::numeric_limits<int32_t>::max()))),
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
      runEnd = static_cast<int64_t>(firstRunEnd(
          bodyStart, static_cast<size_t>(start), static_cast<size_t>(size)));
    }
    int32_t before = remaining;
    std::string_view line = fillAt(body_, width_, tabWidth_, start, runEnd,
                                   remaining, scratch_);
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
