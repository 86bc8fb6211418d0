#include "document/mail_addresses.h"

#include <vector>

#include "document/encoded_words.h"
#include "document/mail_headers.h"
#include "document/mail_text.h"

namespace kestron {
namespace {

constexpr std::string_view kAtomSigns = "!#$%&'*+-/=?^_`{|}~";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool isInternetAddress(std::string_view address) {
  size_t at = address.find('@');
  if (at == std::string_view::npos) return false;
  std::string_view local = address.substr(0, at);
  std::string_view domain = address.substr(at + 1);
  return isDotAtom(local) && isDotAtom(domain) &&
         domain.find('.') != std::string_view::npos && domain != kMappedDomain;
}

void appendQuoted(std::string_view text, std::string& out) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// The quoted local part: printable ASCII as it is (with its escapes),
// '=' and every other byte as '=' and two hexadecimal digits.
void appendQuotedLocalPart(std::string_view address, std::string& out) {
  out.push_back('"');
  for (char c : address) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || c == '=') {
      out.push_back('=');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 15]);
      continue;
    }
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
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

}  // namespace

bool isAtomText(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kAtomSigns.find(c) != std::string_view::npos;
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
  if (isInternetAddress(storeAddress)) {
    out.append(storeAddress);
    return;
  }
  if (isDotAtom(storeAddress) && storeAddress.find('=') == std::string_view::npos) {
    out.append(storeAddress);
  } else {
    appendQuotedLocalPart(storeAddress, out);
  }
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
  if (storeName.empty()) {
    // No display name: the bare address alone.
  } else if (isPlainPhrase(storeName)) {
    field.token(storeName);
  } else if (isPrintableAscii(storeName) &&
             storeName.find("=?") == std::string_view::npos) {
    // A reader would decode "=?" words even inside quotes.
    appendQuoted(storeName, field.beginToken());
    field.endToken();
  } else {
    std::string text;
    appendMailText(storeName, text);
    std::vector<std::string> words;
    appendEncodedWords(text, words);
    for (const std::string& word : words) field.token(word);
  }
  std::string& out = field.beginToken();
  if (!storeName.empty()) out.push_back('<');
  appendBareAddress(storeAddress, out);
  if (!storeName.empty()) out.push_back('>');
  out.append(after);
  field.endToken();
}

std::string_view envelopeSenderOf(std::string_view bareAddress) {
  for (char c : bareAddress) {
    if (c == ' ' || c == '"') return "MAILER-DAEMON";
  }
  return bareAddress;
}

}  // namespace kestron
