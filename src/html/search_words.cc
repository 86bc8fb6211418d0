#include "html/search_words.h"

#include <array>

namespace kestron {
namespace {

// The folded form of each byte that belongs to a word; empty for the
// bytes that separate words. The non-ASCII forms are UTF-8.
constexpr std::array<std::string_view, 256> foldTable() {
  std::array<std::string_view, 256> fold{};
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::string_view kDigits = "0123456789";
  for (size_t i = 0; i < 26; ++i) {
    fold['a' + i] = kLetters.substr(i, 1);
    fold['A' + i] = kLetters.substr(i, 1);
  }
  for (size_t i = 0; i < 10; ++i) fold['0' + i] = kDigits.substr(i, 1);
  // Code page 437 letters with accents fold to their base letter.
  constexpr std::string_view kBase128 = "cueaaaaceeeiiiaae";  // 128 to 144
  for (size_t i = 0; i < kBase128.size(); ++i) fold[128 + i] = kBase128.substr(i, 1);
  fold[145] = "\u00e6";  // æ
  fold[146] = "\u00e6";  // Æ
  constexpr std::string_view kBase147 = "ooouuyou";  // 147 to 154
  for (size_t i = 0; i < kBase147.size(); ++i) fold[147 + i] = kBase147.substr(i, 1);
  fold[159] = "\u0192";                                // ƒ
  constexpr std::string_view kBase160 = "aiounn";  // 160 to 165
  for (size_t i = 0; i < kBase160.size(); ++i) fold[160 + i] = kBase160.substr(i, 1);
  fold[166] = "\u00aa";  // ª
  fold[167] = "\u00ba";  // º
  fold[171] = "\u00bd";  // ½
  fold[172] = "\u00bc";  // ¼
  fold[224] = "\u03b1";  // α
  fold[225] = "\u00df";  // ß
  fold[226] = "\u03b3";  // Γ
  fold[227] = "\u03c0";  // π
  fold[228] = "\u03c3";  // Σ
  fold[229] = "\u03c3";  // σ
  fold[230] = "\u00b5";  // µ
  fold[231] = "\u03c4";  // τ
  fold[232] = "\u03c6";  // Φ
  fold[233] = "\u03b8";  // Θ
  fold[234] = "\u03c9";  // Ω
  fold[235] = "\u03b4";  // δ
  fold[237] = "\u03c6";  // φ
  fold[238] = "\u03b5";  // ε
  fold[252] = "\u207f";  // ⁿ
  fold[253] = "\u00b2";  // ²
  return fold;
}
constexpr std::array<std::string_view, 256> kFold = foldTable();

uint32_t hashOf(std::string_view word) {
  uint32_t hash = 2166136261u;
  for (char c : word) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

}  // namespace

void appendFoldedWord(std::string_view bytes, std::string& out) {
  for (char c : bytes) out.append(kFold[static_cast<uint8_t>(c)]);
}

void SearchWords::clear() {
  text_.clear();
  slots_.clear();
  count_ = 0;
  full_ = false;
}

bool SearchWords::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.start == 0) continue;
    std::string_view word(text_.data() + slot.start - 1, slot.length);
    size_t at = hashOf(word) & mask;
    while (slots_[at].start != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
  return true;
}

void SearchWords::addWord(std::string_view folded) {
  // A word's bytes are cut where a character ends.
  if (folded.size() > kLongestWord) {
    size_t cut = kLongestWord;
    while (cut > 0 && (static_cast<uint8_t>(folded[cut]) & 0xC0) == 0x80) --cut;
    folded = folded.substr(0, cut);
  }
  if (folded.size() < 2) return;
  if (2 * (count_ + 1) > slots_.size()) grow();
  size_t mask = slots_.size() - 1;
  size_t at = hashOf(folded) & mask;
  while (slots_[at].start != 0) {
    std::string_view held(text_.data() + slots_[at].start - 1, slots_[at].length);
    if (held == folded) return;
    at = (at + 1) & mask;
  }
  size_t needed = folded.size() + (text_.empty() ? 0 : 1);
  if (text_.size() + needed > kWordsPerEntry) {
    full_ = true;
    return;
  }
  if (!text_.empty()) text_.push_back(' ');
  slots_[at] = {static_cast<uint32_t>(text_.size() + 1),
                static_cast<uint32_t>(folded.size())};
  text_.append(folded);
  ++count_;
}

void SearchWords::add(std::string_view bytes) {
  if (full_) return;
  word_.clear();
  for (char c : bytes) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == 0) continue;  // a NUL marker joins what stands around it
    std::string_view folded = kFold[byte];
    if (!folded.empty()) {
      // Only the bytes a word keeps are gathered.
      if (word_.size() <= kLongestWord) word_.append(folded);
      continue;
    }
    if (!word_.empty()) {
      addWord(word_);
      word_.clear();
      if (full_) return;
    }
  }
  if (!word_.empty()) addWord(word_);
}

}  // namespace kestron
