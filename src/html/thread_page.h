// The page of a forum thread: the header lines (subject, forum, section,
// number of messages), the message tree as nested lists, each entry a
// link to its message, and every message in number order, or in tree
// order as /TO asks: its number, sender, recipient, date, a link to the
// message it answers and links to its replies, and its body.
//
// The lists hold the tree the thread's reply links make, ordered as the
// document's drawing orders it: roots in ascending number, each followed by
// its replies. Where the drawing puts a reply below a later sibling of the
// message it answers (a reply numbered below that message), the list puts
// it under the message it answers. Lists nest at most kDeepestTreeList
// deep, which keeps every browser's page within its own limit of nested
// elements: the replies below that depth stand in the deepest list, each
// marked with the message it answers.
#ifndef KESTRON_HTML_THREAD_PAGE_H_
#define KESTRON_HTML_THREAD_PAGE_H_

#include <string_view>

#include "html/archive_catalogue.h"

namespace kestron {

class PageWriter;
class ThreadItem;

inline constexpr int kDeepestTreeList = 48;

struct PageSettings {
  // Messages in tree order (/TO) rather than number order.
  bool treeOrder = false;
  // The input file as the run names it, for the footer and the catalogue.
  std::string_view inputName;
};

// Writes the page of `thread`, whose table is sorted by number with its
// parents resolved, and returns its catalogue entry without its page and
// identity, which the caller gives it. A message whose record can no
// longer be read is left out, and the tree shows its number unlinked.
CatalogueEntry writeThreadPage(ThreadItem& thread, const PageSettings& settings,
                               PageWriter& page);

}  // namespace kestron

#endif  // KESTRON_HTML_THREAD_PAGE_H_
