// The words the archive's search finds. A word is a run of letters and
// digits of stored text: ASCII letters and digits, and the code page 437
// characters that are letters or digits (accented letters, the Greek
// letters, "ª", "º", "½", "²" and a few more). A word is folded as the
// search page folds what is typed: lower case, accents taken off ("Müller"
// is "muller"), so that either spelling finds it. Words of one character
// are left out, and a word longer than kLongestWord bytes keeps its first
// bytes (the search matches words by their beginning). NUL markers, the
// removed markup codes, stand for nothing: "ab@lcd" reads "abcd".
//
// SearchWords gathers the distinct words of one search entry (a message)
// in the order they first appear, as one text of words separated by
// blanks, up to kWordsPerEntry bytes; the words past it are left out.
#ifndef KESTRON_HTML_SEARCH_WORDS_H_
#define KESTRON_HTML_SEARCH_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

inline constexpr size_t kLongestWord = 32;
inline constexpr size_t kWordsPerEntry = 16 * 1024;

// Appends the folded form of stored `bytes` (a word's bytes) to `out`.
void appendFoldedWord(std::string_view bytes, std::string& out);

class SearchWords {
 public:
  // Adds the words of stored text.
  void add(std::string_view bytes);
  // The distinct words so far, separated by blanks.
  const std::string& text() const { return text_; }
  // Whether words were left out because the entry was full.
  bool full() const { return full_; }
  void clear();

 private:
  void addWord(std::string_view folded);
  bool grow();

  std::string text_;
  // Open addressing over the words in text_: each slot holds a word's
  // start plus one (0 for an empty slot) and its length.
  struct Slot {
    uint32_t start = 0;
    uint32_t length = 0;
  };
  std::vector<Slot> slots_;
  size_t count_ = 0;
  bool full_ = false;
  std::string word_;
};

}  // namespace kestron

#endif  // KESTRON_HTML_SEARCH_WORDS_H_
