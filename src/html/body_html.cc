#include "html/body_html.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "html/html_text.h"
#include "html/search_words.h"
#include "output/code_page_437.h"
#include "store/message_body.h"
#include "text/message_text.h"

namespace kestron {
namespace {

// The bytes of a body written as they are: printable ASCII but the four
// that markup gives a meaning to, TAB and LF.
constexpr std::array<bool, 256> plainBodyBytes() {
  std::array<bool, 256> plain{};
  for (int c = 32; c < 127; ++c) plain[static_cast<size_t>(c)] = true;
  plain['&'] = plain['<'] = plain['>'] = plain['"'] = false;
  plain['\t'] = plain['\n'] = true;
  // A ":" may end the scheme of an address.
  plain[':'] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainBody = plainBodyBytes();

std::string_view escapeOf(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

// The characters an address may hold: the unreserved and reserved
// characters of a URI and "%". Anything else ends it.
constexpr std::array<bool, 256> addressBytes() {
  std::array<bool, 256> in{};
  for (int c = 'a'; c <= 'z'; ++c) in[static_cast<size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) in[static_cast<size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) in[static_cast<size_t>(c)] = true;
  for (char c : std::string_view("-._~:/?#[]@!$&'()*+,;=%")) {
    in[static_cast<uint8_t>(c)] = true;
  }
  return in;
}
constexpr std::array<bool, 256> kAddressByte = addressBytes();

bool isAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool startsWithIgnoringCase(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The length of the scheme an address starts with at `at`, 0 for none.
size_t schemeAt(std::string_view text, size_t at) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (startsWithIgnoringCase(text, at, scheme)) return scheme.size();
  }
  return 0;
}

size_t countOf(std::string_view text, char c) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Punctuation that ends a sentence rather than the address before it.
bool endsSentence(std::string_view link) {
  char last = link.back();
  if (std::string_view(".,;:!?'*").find(last) != std::string_view::npos) return true;
  if (last == ')') return countOf(link, ')') > countOf(link, '(');
  if (last == ']') return countOf(link, ']') > countOf(link, '[');
  return false;
}

// Whether what follows the scheme makes an address: a host that begins
// with a letter or digit, or for mail a name, "@" and a domain.
bool isAddress(std::string_view link, size_t schemeLength) {
  std::string_view rest = link.substr(schemeLength);
  if (rest.empty() || !isAlphanumeric(rest.front())) return false;
  if (link[schemeLength - 1] == '/') return true;
  size_t at = rest.find('@');
  return at != std::string_view::npos && at > 0 && at + 1 < rest.size() &&
         isAlphanumeric(rest[at + 1]);
}

// Where the markup step left NUL markers: sorted positions.
bool isMarker(std::span<const uint32_t> markers, size_t at) {
  return std::binary_search(markers.begin(), markers.end(), static_cast<uint32_t>(at));
}

// The address that begins at `at`, its NUL markers left out, into `link`;
// returns where it ends in `text`, or `at` when there is none.
size_t addressAt(std::string_view text, std::span<const uint32_t> markers, size_t at,
                 std::string& link) {
  size_t schemeLength = schemeAt(text, at);
  if (schemeLength == 0) return at;
  link.clear();
  // Where each byte of the link stands in the text, so that punctuation
  // given back ends the address where it stood. Addresses are rare: the
  // positions are gathered only here.
  std::vector<size_t> positions;
  for (size_t scan = at; scan < text.size(); ++scan) {
    char c = text[scan];
    if (c == '\0' && isMarker(markers, scan)) continue;
    if (!kAddressByte[static_cast<uint8_t>(c)]) break;
    link.push_back(c);
    positions.push_back(scan);
  }
  while (link.size() > schemeLength && endsSentence(link)) {
    link.pop_back();
    positions.pop_back();
  }
  if (link.size() <= schemeLength || !isAddress(link, schemeLength)) return at;
  return positions.back() + 1;
}

// Where the scheme of an address that has its ":" at `colon` begins:
// "http", "https" or "mailto" right before it, at the start of a word of
// the run that begins at `runStart`; `colon` when there is none.
size_t schemeStartBefore(std::string_view text, size_t runStart, size_t colon) {
  for (size_t length : {4, 5, 6}) {
    if (colon < runStart + length) return colon;
    size_t start = colon - length;
    if (schemeAt(text, start) != length + (length == 6 ? 1 : 3)) continue;
    if (start > 0 && isAlphanumeric(text[start - 1])) return colon;
    return start;
  }
  return colon;
}

// The text of a body whose markup is resolved, as its <pre> element holds
// it; `markers` are where the markup step left NUL markers.
void appendBodyText(std::string_view text, std::span<const uint32_t> markers,
                    std::string& out, std::string& link) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  size_t size = text.size();
  size_t plainStart = 0;
  size_t i = 0;
  while (true) {
    // Nearly every byte of a body is written as it is: the run goes on
    // to the first byte that is not, or to a ":" that may end a scheme.
    while (i + 4 <= size && kPlainBody[bytes[i]] && kPlainBody[bytes[i + 1]] &&
           kPlainBody[bytes[i + 2]] && kPlainBody[bytes[i + 3]]) {
      i += 4;
    }
    while (i < size && kPlainBody[bytes[i]]) ++i;
    if (i == size) break;
    char c = text[i];
    if (c == ':') {
      size_t start = schemeStartBefore(text, plainStart, i);
      size_t end = start == i ? start : addressAt(text, markers, start, link);
      if (end == start) {
        ++i;
        continue;
      }
      out.append(text.substr(plainStart, start - plainStart));
      out.append("<a href=\"");
      appendEscaped(link, out);
      out.append("\" rel=\"nofollow noopener\">");
      appendEscaped(link, out);
      out.append("</a>");
      plainStart = i = end;
      continue;
    }
    out.append(text.substr(plainStart, i - plainStart));
    plainStart = i + 1;
    uint8_t byte = bytes[i++];
    // A removed code stands for nothing; a stored byte 0 shows its sign.
    if (byte == 0 && isMarker(markers, i - 1)) continue;
    if (byte >= 128) {
      out.append(utf8OfCodePage437(byte));
    } else if (byte < 32 || byte == 127) {
      out.append(utf8OfControlByte(byte));
    } else {
      out.append(escapeOf(c));
    }
  }
  out.append(text.substr(plainStart));
}

}  // namespace

void BodyHtml::append(std::span<char> body, std::string& out, SearchWords* words) {
  body = body.first(std::min(body.size(), static_cast<size_t>(kLargestBody)));
  changes_.clear();
  // The width the step picks is of no use here: a page never fills.
  TextSettings settings{itemType_, 65, 5};
  resolveMarkupCodesInPlace(body.data(), body.size(), settings, &changes_);
  markers_.clear();
  for (const MarkupChange& change : changes_) markers_.push_back(change.at);
  std::sort(markers_.begin(), markers_.end());
  std::string_view text(body.data(), body.size());
  // A <pre> element drops a line end that follows its start tag at once:
  // this one stands for nothing, so a body's own first line end stays.
  out.append("<pre class=\"body\">\n");
  appendBodyText(text, markers_, out, link_);
  out.append("</pre>\n");
  if (words != nullptr) words->add(text);
  for (const MarkupChange& change : changes_) body[change.at] = change.byte;
}

}  // namespace kestron
