#include "document/mail_addresses.h"

#include "document/encoded_words.h"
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
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || kAtomSigns.find(c) != std::string_view::npos;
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

std::string addrSpecOf(std::string_view storeAddress) {
  if (isInternetAddress(storeAddress)) return std::string(storeAddress);
  std::string spec;
  if (isDotAtom(storeAddress) &&
      storeAddress.find('=') == std::string_view::npos) {
    spec = storeAddress;
  } else {
    appendQuotedLocalPart(storeAddress, spec);
  }
  spec.push_back('@');
  spec.append(kMappedDomain);
  return spec;
}

void appendMailboxTokens(std::string_view storeName,
                         std::string_view storeAddress,
                         std::vector<std::string>& tokens) {
  if (storeName.empty()) {
    // No display name: the bare addr-spec.
  } else if (isPlainPhrase(storeName)) {
    tokens.emplace_back(storeName);
  } else if (isPrintableAscii(storeName) &&
             storeName.find("=?") == std::string_view::npos) {
    // A reader would decode "=?" words even inside quotes.
    std::string quoted;
    appendQuoted(storeName, quoted);
    tokens.push_back(std::move(quoted));
  } else {
    std::string text;
    appendMailText(storeName, text);
    appendEncodedWords(text, tokens);
  }
  std::string spec = addrSpecOf(storeAddress);
  tokens.push_back(storeName.empty() ? spec : "<" + spec + ">");
}

std::string envelopeSenderOf(std::string_view addrSpec) {
  if (addrSpec.find_first_of(" \"") != std::string_view::npos) {
    return "MAILER-DAEMON";
  }
  return std::string(addrSpec);
}

}  // namespace kestron
