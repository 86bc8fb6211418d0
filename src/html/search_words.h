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
// SearchWords gathers the distinct words of one item (a thread, or a
// single item) in the order they first appear, as one text of words
// separated by blanks, up to kWordsPerItem bytes; the words past it are
// left out.
#ifndef KESTRON_HTML_SEARCH_WORDS_H_
#define KESTRON_HTML_SEARCH_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

inline constexpr size_t kLongestWord = 32;
inline constexpr size_t kWordsPerItem = 64 * 1024;

// Appends the folded form of stored `bytes` (a word's bytes) to `out`.
void appendFoldedWord(std::string_view bytes, std::string& out);

class SearchWords {
 public:
  // Adds the words of stored text.
  void add(std::string_view bytes);
  // The distinct words so far, separated by blanks.
  const std::string& text() const { return text_; }
  // Whether words were left out because the item's share was full.
  bool full() const { return full_; }
  void clear();

 private:
  // A word of at most kLongestWord bytes, the rest of its room zeros.
  struct Word {
    uint64_t bytes[4] = {};
  };
  static_assert(sizeof(Word) == kLongestWord);
  void addWord(const Word& word, size_t length);
  void grow();

  std::string text_;
  // Open addressing over the words: each slot holds a word, its length and
  // its hash, so that a word met again is told by comparing four numbers.
  // A slot is taken when it holds the table's generation: clearing the
  // table for the next item only counts the generation on.
  struct Slot {
    Word word;
    uint32_t hash = 0;
    uint32_t length = 0;
    uint32_t generation = 0;
  };
  bool taken(const Slot& slot) const { return slot.generation == generation_; }
  std::vector<Slot> slots_;
  uint32_t generation_ = 1;
  size_t count_ = 0;
  bool full_ = false;
};

}  // namespace kestron

#endif  // KESTRON_HTML_SEARCH_WORDS_H_
