#include "html/search_page.h"

#include <array>
#include <cstdint>

#include "html/archive_catalogue.h"
#include "html/archive_layout.h"
#include "html/html_text.h"
#include "html/page_dates.h"
#include "html/page_frame.h"

namespace kestron {
namespace {

void appendStoreString(std::string_view bytes, std::string& out, std::string& scratch) {
  scratch.clear();
  appendStoreCharacters(bytes, scratch);
  appendScriptString(scratch, out);
}

std::string_view kindOf(ItemType type) {
  switch (type) {
    case ItemType::ForumThread:
      return "thread";
    case ItemType::EmailMessage:
      return "e-mail";
    case ItemType::ForumMessage:
      return "forum";
    case ItemType::DisplayArticle:
      return "article";
    case ItemType::EnsStory:
      return "story";
  }
  return "item";
}

// The bytes of UTF-8 text a script string holds as they are; the first
// byte of the two line separators (0xE2) is looked at more closely.
constexpr std::array<bool, 256> plainScriptBytes() {
  std::array<bool, 256> plain{};
  for (int c = 32; c < 256; ++c) plain[static_cast<size_t>(c)] = true;
  for (char c : {'"', '\\', '<', '>', '&', '\x7f', '\xe2'})
    plain[static_cast<uint8_t>(c)] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainScript = plainScriptBytes();

}  // namespace

void appendScriptString(std::string_view text, std::string& out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  out.push_back('"');
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    if (kPlainScript[c]) continue;
    unsigned code = c;
    if (c == 0xE2) {
      bool separator = i + 2 < text.size() && static_cast<uint8_t>(text[i + 1]) == 0x80 &&
                       (static_cast<uint8_t>(text[i + 2]) == 0xA8 ||
                        static_cast<uint8_t>(text[i + 2]) == 0xA9);
      if (!separator) continue;
      code = static_cast<uint8_t>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029;
    }
    out.append(text.substr(plainStart, i - plainStart));
    if (code > 0xFF) i += 2;
    char escaped[6] = {'\\',
                       'u',
                       kHexDigits[(code >> 12) & 15],
                       kHexDigits[(code >> 8) & 15],
                       kHexDigits[(code >> 4) & 15],
                       kHexDigits[code & 15]};
    out.append(escaped, 6);
    plainStart = i + 1;
  }
  out.append(text.substr(plainStart));
  out.push_back('"');
}

std::string searchPage() {
  std::string out;
  PageFrame frame;
  frame.title = "Search the archive";
  frame.kind = "search";
  frame.scripts = {kSearchDataFile, kSearchScriptFile};
  appendPageStart(frame, out);
  out.append(
      "<h1>Search the archive</h1>\n"
      "<form id=\"search-form\" role=\"search\">\n"
      "<label for=\"search-words\">Names, subjects and words of the messages</label>\n"
      "<input type=\"search\" id=\"search-words\" name=\"q\" autocomplete=\"off\">\n"
      "<button type=\"submit\">Search</button>\n"
      "</form>\n"
      "<p id=\"search-status\" role=\"status\"></p>\n"
      "<ol id=\"search-results\"></ol>\n"
      "<noscript><p>The search runs in the browser and needs "
      "JavaScript.</p></noscript>\n");
  appendPageEnd({}, out);
  return out;
}

std::string searchData(const Catalogue& catalogue, size_t limit) {
  std::string out =
      "// The search data of a web archive made by KESTRON; search.html reads it.\n"
      "var kestronSearch = {\"version\": 1, \"items\": [\n";
  std::string scratch;
  int64_t leftOut = 0;
  const auto& entries = catalogue.entries();
  auto appendDate = [&](const StoreTimestamp& date) {
    scratch.clear();
    if (isRealDate(date)) appendDateText(date, false, scratch);
    appendScriptString(scratch, out);
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    const CatalogueEntry& entry = entries[i];
    out.push_back('[');
    appendScriptString(entry.page, out);
    out.push_back(',');
    appendStoreString(entry.subject, out, scratch);
    out.push_back(',');
    appendScriptString(kindOf(entry.type), out);
    out.push_back(',');
    appendDate(entry.firstDate);
    out.push_back(',');
    if (out.size() + entry.words.size() + 3 > limit) {
      ++leftOut;
      out.append("\"\"");
    } else {
      appendScriptString(entry.words, out);
    }
    out.append(i + 1 < entries.size() ? "],\n" : "]\n");
  }
  out.append("], \"messages\": [\n");
  bool first = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (const MessageEntry& message : entries[i].messages) {
      if (!first) out.append(",\n");
      first = false;
      out.push_back('[');
      appendNumber(static_cast<int64_t>(i), out);
      out.push_back(',');
      appendScriptString(message.anchor, out);
      out.push_back(',');
      appendStoreString(message.sender, out, scratch);
      out.push_back(',');
      appendDate(message.date);
      out.push_back(']');
    }
  }
  out.append("\n], \"wordsLeftOut\": ");
  appendNumber(leftOut, out);
  out.append("};\n");
  return out;
}

}  // namespace kestron
