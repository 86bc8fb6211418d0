#include "filler_model.h"

#include <algorithm>
#include <optional>

namespace kestron::reference {
namespace {

const std::string kCrLf = "\r\n";

// The filling steps one by one, with the names and numbering of the
// filler's description. Positions and columns count from 1.
class ModelLine {
 public:
  ModelLine(const std::string& body, int w, int b, int32_t& remaining)
      : body_(body),
        n_(static_cast<int>(body.size())),
        w_(w),
        b_(b),
        remaining_(remaining) {}

  std::string run() {
    // Step 1.
    buffer_.assign(static_cast<size_t>(w_), ' ');
    lineColumn_ = 1;
    tabFill_ = 0;
    // remaining_ counts the bytes not yet used, so a body of 10 with 4 left starts at position 7.
    // With none left the window is empty, and so is the line.
    int g = n_ - remaining_ + 1;
    for (int p = g; p <= std::min(g + w_ - 1, n_); ++p) window_ += at(p);
    nextPos_ = g + w_ <= n_ ? g + w_ : 0;
    nextChar_ = nextPos_ != 0 ? std::optional<char>(at(nextPos_)) : std::nullopt;
    checkChar_ = nextChar_;
    windowPos_ = 1;
    while (step2to8()) {
    }
    // Step 9.
    size_t end = buffer_.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : buffer_.substr(0, end + 1);
  }

 private:
  char at(int p) const { return body_[static_cast<size_t>(p - 1)]; }
  int windowLength() const { return static_cast<int>(window_.size()); }
  bool fits(int k) const { return lineColumn_ + k - 1 <= w_; }
  void copy(int k) {
    for (int i = 0; i < k; ++i) {
      buffer_[static_cast<size_t>(lineColumn_ - 1 + i)] =
          window_[static_cast<size_t>(windowPos_ - 1 + i)];
    }
  }
  int find(char c) const {
    for (int p = windowPos_; p <= windowLength(); ++p) {
      if (window_[static_cast<size_t>(p - 1)] == c) return p;
    }
    // Larger than the positions found in windows shorter than this, so std::min passes over a
    // separator that is absent.
    return 999;
  }

  // True while the line goes on (back to step 2).
  bool step2to8() {
    if (windowPos_ > w_ || lineColumn_ > w_) return false;
    int blank = find(' ');
    int tab = find('\t');
    int lf = find('\n');
    int nul = find('\0');
    int d = std::min({blank, tab, lf, nul});
    if (d == 999) {
      step4();
      return false;
    }
    int k = d - windowPos_;
    if (d == blank) {
      // The word and its blank both need room: from column 6 at width 10 a word of 4 takes 6 to 9
      // and the blank takes 10, while a word of 5 waits for the next line.
      if (k <= w_ - lineColumn_) {
        copy(k + 1);
        lineColumn_ += k + 1;
        remaining_ -= k + 1;
        windowPos_ = d + 1;
        return true;
      }
      return false;
    }
    if (!fits(k)) return false;
    if (d == tab) {
      int c = lineColumn_ + k;
      // With b_ = 5 a tab at column 3 fills up to 5, and one at column 5 fills up to 10, so a tab
      // takes at least one column.
      int stop = ((c + b_) / b_) * b_;
      tabFill_ += stop - c + 1;
      copy(k);
      lineColumn_ = stop + 1;
      remaining_ -= k + 1;
      windowPos_ = d + 1;
      if (stop > w_) return false;
      int check = w_ - tabFill_ + 1;
      checkChar_ = check <= windowLength()
                       ? std::optional<char>(window_[static_cast<size_t>(check - 1)])
                       : std::nullopt;
      return true;
    }
    if (d == lf) {
      copy(k);
      remaining_ -= k + 1;
      return false;
    }
    // NUL marker.
    copy(k);
    // The marker uses up a byte but no column, so the window takes in one more character, if there
    // is one, to fill the place.
    lineColumn_ += k;
    remaining_ -= k + 1;
    windowPos_ = d + 1;
    if (nextChar_) {
      window_ += *nextChar_;
      ++nextPos_;
      nextChar_ = nextPos_ <= n_ ? std::optional<char>(at(nextPos_)) : std::nullopt;
    }
    checkChar_ = nextChar_;
    return true;
  }

  void step4() {
    // Nothing has been taken yet, so the window is one unbroken piece and is cut at the width.
    // Without this case a word longer than the line would never lower remaining_, and the loop in
    // modelDocument would not end.
    if (windowPos_ == 1) {
      int saved = lineColumn_;
      lineColumn_ = 1;
      copy(windowLength());
      lineColumn_ = saved;
      remaining_ -= windowLength();
      return;
    }
    int n = windowLength() - windowPos_ + 1;
    // The last word is taken only if it ends here. "AB CDEF" at width 5 has the window "AB CD"
    // with 'E' behind it, so the line is "AB" and "CDEF" goes to the next.
    bool complete = !checkChar_ || *checkChar_ == ' ' || *checkChar_ == '\n';
    if (complete && fits(n)) {
      copy(n);
      // The extra one swallows the blank or line feed behind the word. At the end of the text it
      // can take remaining_ to -1, which is why the caller tests for more than zero.
      remaining_ -= n + 1;
    }
  }

  const std::string& body_;
  int n_;
  int w_;
  int b_;
  int32_t& remaining_;
  std::string buffer_;
  int lineColumn_ = 1;
  int tabFill_ = 0;
  std::string window_;
  int windowPos_ = 1;
  int nextPos_ = 0;
  std::optional<char> nextChar_;
  std::optional<char> checkChar_;
};

// The markup step taken literally (positions from 1): the first
// occurrence of each code at or after p, the earliest one handled.
int modelFind(const std::string& chunk, char second, int p) {
  int length = static_cast<int>(chunk.size());
  for (int q = p; q + 1 <= length; ++q) {
    if (chunk[static_cast<size_t>(q - 1)] == '@' &&
        chunk[static_cast<size_t>(q)] == second) {
      return q;
    }
  }
  return 0;
}

}  // namespace

std::string modelNextLine(const std::string& body, int w, int b, int32_t& remaining) {
  return ModelLine(body, w, b, remaining).run();
}

void modelMarkup(std::string& chunk, ItemType type, int16_t& width) {
  if (type == ItemType::DisplayArticle) width = 80;
  int length = static_cast<int>(chunk.size());
  // Codes are overwritten and not erased, so the chunk keeps its length and the byte total in
  // modelDocument still fits the text.
  auto put = [&](int q) { chunk[static_cast<size_t>(q - 1)] = '\0'; };
  int p = 1;
  while (p < length) {
    int b = modelFind(chunk, 'b', p);
    int l = modelFind(chunk, 'l', p);
    int a = modelFind(chunk, '@', p);
    if (b == 0 && l == 0 && a == 0) break;
    auto first = [](int x, int y) { return x == 0 ? y : (y == 0 ? x : std::min(x, y)); };
    int q = first(first(b, l), a);
    if (q == b) {
      if (b + 2 >= length ||
          static_cast<unsigned char>(chunk[static_cast<size_t>(b + 1)]) < 32) {
        put(b);
        put(b + 1);
      }
    } else if (q == l) {
      width = 80;
      put(l);
      put(l + 1);
    } else {
      // The first '@' stays as text, and p then passes both, so "@@b" gives "@" and a plain "b"
      // and not a second code.
      put(a + 1);
    }
    p = q + 2;
  }
}

// The whole body as written: chunks, markup with the seam repair, then
// the model filler or the unfilled chunks, and a thread's closing lines.
std::string modelDocument(const std::string& body, ItemType type, int16_t textWidth,
                          int b) {
  int32_t total = static_cast<int32_t>(body.size());
  std::string chunk1 = body.substr(0, std::min<size_t>(body.size(), 32767));
  std::string chunk2 = total > 32767 ? body.substr(32767) : std::string();
  int16_t width = textWidth;
  modelMarkup(chunk1, type, width);
  if (!chunk2.empty()) {
    std::string six = chunk1.substr(chunk1.size() - 3) + chunk2.substr(0, 3);
    size_t firstAt = six.find('@');
    if (firstAt != std::string::npos && firstAt < 3) {
      chunk2 = chunk1.substr(chunk1.size() - 3) + chunk2;
      chunk1.resize(chunk1.size() - 3);
    }
    modelMarkup(chunk2, type, width);
  }
  std::string out;
  if (width != 0) {
    std::string whole = chunk1 + chunk2;
    int32_t remaining = total;
    do {
      out += modelNextLine(whole, width, b < 2 ? 5 : b, remaining) + kCrLf;
    } while (remaining > 0);
  } else {
    out += chunk1 + kCrLf;
    if (total > 32767) out += chunk2 + kCrLf;
  }
  if (type == ItemType::ForumThread) out += kCrLf + kCrLf;
  return out;
}

}  // namespace kestron::reference
