#include "html/page_parts.h"

#include <cstdint>

#include "html/archive_layout.h"
#include "html/html_text.h"
#include "html/item_identity.h"

namespace kestron {
namespace {

std::string anchorOf(char letter, std::string_view key) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  uint64_t hash = identityHash(key);
  std::string anchor(1, letter);
  for (int shift = 60; shift >= 0; shift -= 4)
    anchor.push_back(kHexDigits[(hash >> shift) & 15]);
  return anchor;
}

}  // namespace

std::string forumAnchor(std::string_view forum) { return anchorOf('f', forum); }

std::string sectionAnchor(std::string_view forum, std::string_view section) {
  // The forum's length first, so that no two pairs give one key.
  std::string key = std::to_string(forum.size());
  key.push_back(':');
  key.append(forum);
  key.append(section);
  return anchorOf('s', key);
}

void appendStoreTextOr(std::string_view bytes, std::string_view absent,
                       std::string& out) {
  if (bytes.empty()) {
    out.append("<span class=\"absent\">(");
    out.append(absent);
    out.append(")</span>");
    return;
  }
  appendStoreText(bytes, out);
}

void appendTitleText(std::string_view bytes, std::string_view absent, std::string& out) {
  if (bytes.empty()) {
    out.push_back('(');
    out.append(absent);
    out.push_back(')');
    return;
  }
  appendStoreText(bytes, out);
}

void appendSectionCrumb(std::string_view root, std::string_view forum,
                        std::string_view section, std::string& out) {
  out.append(" <a href=\"");
  out.append(root);
  out.append(kIndexPageFile);
  out.push_back('#');
  out.append(sectionAnchor(forum, section));
  out.append("\">");
  appendStoreTextOr(forum, "no forum", out);
  out.append(" \u203a ");
  appendStoreTextOr(section, "no section", out);
  out.append("</a>");
}

void appendNameAndAddress(std::string_view name, std::string_view address,
                          std::string& out) {
  out.append("<span class=\"name\">");
  appendStoreText(name, out);
  out.append("</span>");
  if (address.empty()) return;
  out.append(", <span class=\"address\">");
  appendStoreText(address, out);
  out.append("</span>");
}

void appendFieldStart(std::string_view label, std::string& out) {
  out.append("<dt>");
  out.append(label);
  out.append("</dt><dd>");
}

}  // namespace kestron
