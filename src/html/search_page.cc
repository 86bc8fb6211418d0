#include "html/search_page.h"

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

}  // namespace

void appendScriptString(std::string_view text, std::string& out) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  out.push_back('"');
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint8_t>(text[i]);
    bool separator = c == 0xE2 && i + 2 < text.size() &&
                     static_cast<uint8_t>(text[i + 1]) == 0x80 &&
                     (static_cast<uint8_t>(text[i + 2]) == 0xA8 ||
                      static_cast<uint8_t>(text[i + 2]) == 0xA9);
    bool plain = c >= 32 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&' &&
                 c != 127 && !separator;
    if (plain) continue;
    out.append(text.substr(plainStart, i - plainStart));
    unsigned code = c;
    if (separator) {
      code = static_cast<uint8_t>(text[i + 2]) == 0xA8 ? 0x2028 : 0x2029;
      i += 2;
    }
    out.append("\\u");
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(code >> shift) & 15]);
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
      "<noscript><p>The search runs in the browser and needs JavaScript.</p></noscript>\n");
  appendPageEnd({}, out);
  return out;
}

std::string searchData(const Catalogue& catalogue, size_t limit) {
  std::string out =
      "// The search data of a web archive made by KESTRON; search.html reads it.\n"
      "var kestronSearch = {\"version\": 1, \"items\": [\n";
  std::string scratch;
  const auto& entries = catalogue.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const CatalogueEntry& entry = entries[i];
    out.push_back('[');
    appendScriptString(entry.page, out);
    out.push_back(',');
    appendStoreString(entry.subject, out, scratch);
    out.push_back(',');
    appendScriptString(kindOf(entry.type), out);
    out.append(i + 1 < entries.size() ? "],\n" : "]\n");
  }
  out.append("], \"entries\": [\n");
  int64_t leftOut = 0;
  bool first = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (const SearchEntry& search : entries[i].search) {
      if (!first) out.append(",\n");
      first = false;
      out.push_back('[');
      appendNumber(static_cast<int64_t>(i), out);
      out.push_back(',');
      appendScriptString(search.anchor, out);
      out.push_back(',');
      appendStoreString(search.sender, out, scratch);
      out.push_back(',');
      scratch.clear();
      if (isRealDate(search.date)) appendDateText(search.date, false, scratch);
      appendScriptString(scratch, out);
      out.push_back(',');
      // Words are letters, digits and blanks: they need no escapes.
      if (out.size() + search.words.size() + 3 > limit) {
        ++leftOut;
        out.append("\"\"]");
        continue;
      }
      appendScriptString(search.words, out);
      out.push_back(']');
    }
  }
  out.append("\n], \"wordsLeftOut\": ");
  appendNumber(leftOut, out);
  out.append("};\n");
  return out;
}

}  // namespace kestron
