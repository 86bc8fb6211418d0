#include "html/search_words.h"

#include <algorithm>
#include <bit>
#include <array>
#include <cstring>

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
  fold[145] = "\u00e6";                              // æ
  fold[146] = "\u00e6";                              // Æ
  constexpr std::string_view kBase147 = "ooouuyou";  // 147 to 154
  for (size_t i = 0; i < kBase147.size(); ++i) fold[147 + i] = kBase147.substr(i, 1);
  fold[159] = "\u0192";                            // ƒ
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

// What each byte does to a word: ends it (0), is left out of it (a NUL
// marker), or adds its folded form.
constexpr uint8_t kSkipped = 255;

struct Folded {
  uint8_t length = 0;
  char bytes[3] = {};
};

constexpr std::array<Folded, 256> foldedBytes() {
  std::array<Folded, 256> table{};
  std::array<std::string_view, 256> fold = foldTable();
  for (size_t c = 0; c < 256; ++c) {
    std::string_view form = fold[c];
    table[c].length = static_cast<uint8_t>(form.size());
    for (size_t i = 0; i < form.size(); ++i) table[c].bytes[i] = form[i];
  }
  table[0].length = kSkipped;
  return table;
}
constexpr std::array<Folded, 256> kFolded = foldedBytes();

// Four independent products, so that the word's 8-byte pieces are mixed
// at once rather than one after the other.
uint32_t hashOf(const uint64_t* bytes) {
  uint64_t hash = bytes[0] * 0x9E3779B97F4A7C15ULL ^ bytes[1] * 0xC2B2AE3D27D4EB4FULL ^
                  bytes[2] * 0x165667B19E3779F9ULL ^ bytes[3] * 0xD6E8FEB86659FD93ULL;
  return static_cast<uint32_t>((hash ^ (hash >> 29)) >> 16);
}

bool sameWord(const uint64_t* a, const uint64_t* b) {
  return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

}  // namespace

void appendFoldedWord(std::string_view bytes, std::string& out) {
  for (char c : bytes) out.append(kFold[static_cast<uint8_t>(c)]);
}

void SearchWords::clear() {
  text_.clear();
  if (++generation_ == 0) {
    // Every generation was used: the table starts again.
    slots_.clear();
    generation_ = 1;
  }
  count_ = 0;
  full_ = false;
}

void SearchWords::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!taken(slot)) continue;
    size_t at = slot.hash & mask;
    while (taken(slots_[at])) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void SearchWords::addWord(const Word& word, size_t length) {
  if (2 * (count_ + 1) > slots_.size()) grow();
  uint32_t hash = hashOf(word.bytes);
  size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (taken(slots_[at])) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && sameWord(slot.word.bytes, word.bytes)) {
      return;
    }
    at = (at + 1) & mask;
  }
  size_t needed = length + (text_.empty() ? 0 : 1);
  if (text_.size() + needed > kWordsPerItem) {
    full_ = true;
    return;
  }
  if (!text_.empty()) text_.push_back(' ');
  slots_[at] = {word, hash, static_cast<uint32_t>(length), generation_};
  // The bytes stand in the numbers from their lowest byte on.
  char letters[kLongestWord];
  for (size_t k = 0; k < length; ++k) {
    letters[k] = static_cast<char>(word.bytes[k >> 3] >> ((k & 7) * 8));
  }
  text_.append(letters, length);
  ++count_;
}

namespace {

// The bytes of a word as it is gathered, kept in four numbers (a byte
// put in and the number read at once would stall on the way through
// memory), with the byte that passes kLongestWord, which tells whether
// the cut there splits a character.
class WordBuilder {
 public:
  void put(uint8_t byte) {
    uint64_t shifted = static_cast<uint64_t>(byte) << ((length_ & 7) * 8);
    switch (length_ >> 3) {
      case 0:
        w0_ |= shifted;
        break;
      case 1:
        w1_ |= shifted;
        break;
      case 2:
        w2_ |= shifted;
        break;
      case 3:
        w3_ |= shifted;
        break;
      default:
        if (length_ == kLongestWord) past_ = byte;
        break;
    }
    ++length_;
  }
  size_t length() const { return length_; }
  // Cuts the word to kLongestWord bytes where a character ends, and gives
  // its four numbers; returns its length.
  size_t finish(uint64_t* bytes) {
    if (length_ > kLongestWord) {
      size_t cut = kLongestWord;
      auto byteAt = [this](size_t at) -> uint8_t {
        if (at == kLongestWord) return past_;
        return static_cast<uint8_t>(w3_ >> ((at & 7) * 8));
      };
      // Bytes 24 to 31 stand in w3_; a character is at most 3 bytes.
      while (cut > 24 && (byteAt(cut) & 0xC0) == 0x80) --cut;
      if (cut < kLongestWord) w3_ &= (uint64_t{1} << ((cut & 7) * 8)) - 1;
      length_ = cut;
    }
    bytes[0] = w0_;
    bytes[1] = w1_;
    bytes[2] = w2_;
    bytes[3] = w3_;
    return length_;
  }

 private:
  uint64_t w0_ = 0;
  uint64_t w1_ = 0;
  uint64_t w2_ = 0;
  uint64_t w3_ = 0;
  uint8_t past_ = 0;
  size_t length_ = 0;
};

}  // namespace

namespace {

// Letters and digits of ASCII, which most words are made of alone.
constexpr std::array<bool, 256> asciiWordBytes() {
  std::array<bool, 256> word{};
  for (int c = 'a'; c <= 'z'; ++c) word[static_cast<size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) word[static_cast<size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) word[static_cast<size_t>(c)] = true;
  return word;
}
constexpr std::array<bool, 256> kAsciiWord = asciiWordBytes();

// Bit 5 set in each byte: the lower case of an ASCII letter, and a digit
// as it is.
constexpr uint64_t kLowerBits = 0x2020202020202020ULL;

// Per word length, the bits of a word's four numbers that hold its bytes.
struct WordMask {
  uint64_t bytes[4] = {};
};
constexpr std::array<WordMask, kLongestWord + 1> wordMasks() {
  std::array<WordMask, kLongestWord + 1> masks{};
  for (size_t length = 0; length <= kLongestWord; ++length) {
    for (size_t k = 0; k < length; ++k)
      masks[length].bytes[k >> 3] |= uint64_t{0xFF} << ((k & 7) * 8);
  }
  return masks;
}
constexpr std::array<WordMask, kLongestWord + 1> kWordMasks = wordMasks();

}  // namespace

void SearchWords::add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t size = bytes.size();
  size_t i = 0;
  while (i < size && !full_) {
    while (i < size && (kFolded[p[i]].length == 0 || p[i] == 0)) ++i;
    size_t start = i;
    while (i + 4 <= size && kAsciiWord[p[i]] && kAsciiWord[p[i + 1]] &&
           kAsciiWord[p[i + 2]] && kAsciiWord[p[i + 3]]) {
      i += 4;
    }
    while (i < size && kAsciiWord[p[i]]) ++i;
    Word word;
    size_t length;
    if (i == size || kFolded[p[i]].length == 0) {
      // A word of ASCII letters and digits alone: its bytes are taken
      // whole and lowered eight at a time.
      length = std::min(i - start, kLongestWord);
      uint64_t pieces[4] = {};
      if constexpr (std::endian::native == std::endian::little) {
        // Where the body goes on far enough, a whole 32 bytes are taken
        // (one fixed move) and what is not the word's is masked off.
        if (start + kLongestWord <= size) {
          std::memcpy(pieces, p + start, kLongestWord);
        } else {
          std::memcpy(pieces, p + start, length);
        }
      } else {
        for (size_t k = 0; k < length; ++k) {
          pieces[k >> 3] |= static_cast<uint64_t>(p[start + k]) << ((k & 7) * 8);
        }
      }
      const uint64_t* mask = kWordMasks[length].bytes;
      for (size_t k = 0; k < 4; ++k) word.bytes[k] = (pieces[k] | kLowerBits) & mask[k];
    } else {
      // A word with other letters or NUL markers, folded byte by byte.
      WordBuilder builder;
      for (i = start; i < size; ++i) {
        uint8_t c = p[i];
        const Folded& folded = kFolded[c];
        if (folded.length == 0) break;
        if (folded.length == kSkipped || builder.length() > kLongestWord) continue;
        for (uint8_t k = 0; k < folded.length; ++k) {
          builder.put(static_cast<uint8_t>(folded.bytes[k]));
        }
      }
      length = builder.finish(word.bytes);
    }
    if (length >= 2) addWord(word, length);
  }
}

}  // namespace kestron
