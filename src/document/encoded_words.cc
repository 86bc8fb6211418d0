#include "document/encoded_words.h"

#include <cstdint>

namespace kestron {
namespace {

constexpr std::string_view kPrefix = "=?utf-8?B?";
constexpr std::string_view kSuffix = "?=";
// Base64 turns 3 bytes into 4 characters: 60 characters between prefix
// and suffix carry 45 bytes.
constexpr size_t kBytesPerWord =
    (kEncodedWordLength - kPrefix.size() - kSuffix.size()) / 4 * 3;

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendBase64(std::string_view bytes, std::string& out) {
  size_t i = 0;
  auto at = [&bytes](size_t k) { return static_cast<uint8_t>(bytes[k]); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    out.push_back(kBase64[(v >> 18) & 63]);
    out.push_back(kBase64[(v >> 12) & 63]);
    out.push_back(kBase64[(v >> 6) & 63]);
    out.push_back(kBase64[v & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest == 0) return;
  uint32_t v = at(i) << 16;
  if (rest == 2) v |= at(i + 1) << 8;
  out.push_back(kBase64[(v >> 18) & 63]);
  out.push_back(kBase64[(v >> 12) & 63]);
  out.push_back(rest == 2 ? kBase64[(v >> 6) & 63] : '=');
  out.push_back('=');
}

bool isContinuationByte(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

void appendEncodedWords(std::string_view text, std::vector<std::string>& words) {
  while (!text.empty()) {
    size_t take = std::min(text.size(), kBytesPerWord);
    // A word ends before the first byte of a character, never inside one.
    while (take < text.size() && take > 0 && isContinuationByte(text[take])) {
      --take;
    }
    std::string word(kPrefix);
    appendBase64(text.substr(0, take), word);
    word.append(kSuffix);
    words.push_back(std::move(word));
    text.remove_prefix(take);
  }
}

}  // namespace kestron
