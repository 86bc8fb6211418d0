#include "mail/encoded_words.h"

#include <cstdint>

namespace kestron {
namespace {

constexpr std::string_view kPrefix = "=?utf-8?Q?";
constexpr std::string_view kSuffix = "?=";
// The encoded characters of one word.
constexpr size_t kWordRoom = kEncodedWordLength - kPrefix.size() - kSuffix.size();

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The characters RFC 2047 lets stand as they are in an encoded word of a
// display name (the narrowest of its places).
bool standsAsItIs(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '!' || c == '*' || c == '+' || c == '-' || c == '/';
}

size_t encodedLength(char c) { return standsAsItIs(c) || c == ' ' ? 1 : 3; }

void appendEncoded(char c, std::string& out) {
  if (standsAsItIs(c)) {
    out.push_back(c);
  } else if (c == ' ') {
    out.push_back('_');
  } else {
    auto byte = static_cast<uint8_t>(c);
    out.push_back('=');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 15]);
  }
}

bool isContinuationByte(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// The bytes of the character that starts `text`.
size_t characterLength(std::string_view text) {
  size_t length = 1;
  while (length < text.size() && isContinuationByte(text[length])) ++length;
  return length;
}

}  // namespace

void appendEncodedWords(std::string_view text, std::vector<std::string>& words) {
  while (!text.empty()) {
    std::string word(kPrefix);
    size_t room = kWordRoom;
    // Whole characters, as many as the word has room for; a word takes one
    // at least.
    while (!text.empty()) {
      const std::string_view character = text.substr(0, characterLength(text));
      size_t length = 0;
      for (char c : character) length += encodedLength(c);
      if (length > room && word.size() > kPrefix.size()) break;
      for (char c : character) appendEncoded(c, word);
      room = length > room ? 0 : room - length;
      text.remove_prefix(character.size());
    }
    word.append(kSuffix);
    words.push_back(std::move(word));
  }
}

}  // namespace kestron
