#include "mail/mail_addresses.h"

#include <array>
#include <vector>

#include "mail/encoded_words.h"
#include "mail/mail_headers.h"
#include "text/screen_text.h"

namespace kestron {
namespace {

constexpr std::string_view kAtomSigns = "!#$%&'*+-/=?^_`{|}~";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  };
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    if (lower(a[k]) != lower(b[k])) return false;
  }
  return true;
}

bool isInternetAddress(std::string_view address) {
  // A reader would take "=?" for the start of an encoded word, and decode
  // it into another address, or into several.
  if (address.find("=?") != std::string_view::npos) return false;
  size_t at = address.find('@');
  if (at == std::string_view::npos) return false;
  std::string_view local = address.substr(0, at);
  std::string_view domain = address.substr(at + 1);
  return isDotAtom(local) && isDotAtom(domain) &&
         domain.find('.') != std::string_view::npos &&
         !equalsIgnoringCase(domain, kMappedDomain);
}

void appendQuoted(std::string_view text, std::string& out) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// The local part of a mapped address: atom text as it is, '=' and every
// other byte (a dot too) as '=' and two hexadecimal digits, so that it is
// one atom, which no reader quotes or drops.
void appendLocalPart(std::string_view address, std::string& out) {
  for (char c : address) {
    if (isAtomText(c) && c != '=') {
      out.push_back(c);
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    out.push_back('=');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 15]);
  }
}

// Atoms with one space between them: a phrase that needs no quotes.
bool isPlainPhrase(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  if (name.find("  ") != std::string_view::npos) return false;
  for (char c : name) {
    if (c != ' ' && !isAtomText(c)) return false;
  }
  // An atom "=?...?=" would be read as an encoded word.
  return name.find("=?") == std::string_view::npos;
}

// The words of the display name made of `storeName`: atoms, one quoted
// string, or encoded words (whose last one is marked).
struct Phrase {
  std::vector<std::string> words;
  bool encoded = false;
};

Phrase phraseOf(std::string_view storeName) {
  Phrase phrase;
  if (isPlainPhrase(storeName)) {
    phrase.words.emplace_back(storeName);
  } else if (isPrintableAscii(storeName) &&
             storeName.find("=?") == std::string_view::npos) {
    // A reader would decode "=?" words even inside quotes.
    phrase.words.emplace_back();
    appendQuoted(storeName, phrase.words.back());
  } else {
    std::string text;
    appendMailText(storeName, text);
    appendEncodedWords(text, phrase.words);
    phrase.encoded = true;
  }
  return phrase;
}

}  // namespace

bool isAtomText(char c) {
  // Asked of every byte of every address: one look into a table.
  static constexpr auto kTable = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<char>(b);
      table[static_cast<size_t>(b)] =
          (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
          (byte >= '0' && byte <= '9') || kAtomSigns.find(byte) != std::string_view::npos;
    }
    return table;
  }();
  return kTable[static_cast<unsigned char>(c)];
}

bool isDotAtom(std::string_view text) {
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  char previous = 0;
  for (char c : text) {
    if (c == '.' ? previous == '.' : !isAtomText(c)) return false;
    previous = c;
  }
  return true;
}

void appendBareAddress(std::string_view storeAddress, std::string& out) {
  if (storeAddress.empty()) return;
  if (isInternetAddress(storeAddress)) {
    out.append(storeAddress);
    return;
  }
  appendLocalPart(storeAddress, out);
  out.push_back('@');
  out.append(kMappedDomain);
}

std::string bareAddressOf(std::string_view storeAddress) {
  std::string address;
  appendBareAddress(storeAddress, address);
  return address;
}

void addMailbox(HeaderField& field, std::string_view storeName,
                std::string_view storeAddress, std::string_view after) {
  if (storeAddress.empty()) {
    // No address: a group of that name without members, which readers
    // show by its name. A group needs a name, the empty quoted string at
    // the least; an encoded word needs a blank before the colon.
    Phrase phrase = storeName.empty() ? Phrase{{"\"\""}, false} : phraseOf(storeName);
    if (phrase.encoded) phrase.words.emplace_back();
    phrase.words.back().append(":;");
    phrase.words.back().append(after);
    for (const std::string& word : phrase.words) field.token(word);
    return;
  }
  if (isPlainPhrase(storeName)) {
    field.token(storeName);
  } else if (!storeName.empty()) {
    for (const std::string& word : phraseOf(storeName).words) field.token(word);
  }
  std::string& out = field.beginToken();
  if (!storeName.empty()) out.push_back('<');
  appendBareAddress(storeAddress, out);
  if (!storeName.empty()) out.push_back('>');
  out.append(after);
  field.endToken();
}

std::string_view envelopeSenderOf(std::string_view bareAddress) {
  if (bareAddress.empty()) return "MAILER-DAEMON";
  for (char c : bareAddress) {
    if (c == ' ' || c == '"') return "MAILER-DAEMON";
  }
  return bareAddress;
}

}  // namespace kestron
