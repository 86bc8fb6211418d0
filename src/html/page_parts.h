// Pieces several pages share: the anchors the index gives its forums and
// sections (made from a hash of the names, never from a stored string),
// the archive's link to a section, a field list of names and addresses,
// and the texts a page shows where a stored field is empty.
#ifndef KESTRON_HTML_PAGE_PARTS_H_
#define KESTRON_HTML_PAGE_PARTS_H_

#include <string>
#include <string_view>

namespace kestron {

// "f" and 16 hexadecimal digits: the id of a forum's heading on the index.
std::string forumAnchor(std::string_view forum);
// "s" and 16 hexadecimal digits: the id of a section's heading.
std::string sectionAnchor(std::string_view forum, std::string_view section);

// A stored text, or `absent` (the program's own text, in parentheses)
// when it is empty.
void appendStoreTextOr(std::string_view bytes, std::string_view absent, std::string& out);

// The same for a page's <title>, which holds text only.
void appendTitleText(std::string_view bytes, std::string_view absent, std::string& out);

// " <a href="ROOTindex.html#s...">Forum › Section</a>": the link from a page
// to its section on the index.
void appendSectionCrumb(std::string_view root, std::string_view forum,
                        std::string_view section, std::string& out);

// A name and its address as the documents show them: the name, then ", "
// and the address when there is one.
void appendNameAndAddress(std::string_view name, std::string_view address,
                          std::string& out);

// <dt>label</dt><dd>
void appendFieldStart(std::string_view label, std::string& out);

}  // namespace kestron

#endif  // KESTRON_HTML_PAGE_PARTS_H_
