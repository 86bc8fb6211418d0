// The folder a web archive is written into:
//
//   index.html             forums, their sections and threads, then the
//                          e-mail messages, display articles and ENS
//                          stories; sortable by date (sort.js)
//   search.html            the search page (search.js, search-data.js)
//   style.css              the one stylesheet: light, dark and print
//   sort.js                sorts the index's tables
//   search.js              the search page's script
//   search-data.js         the search index, a script that assigns it to
//                          a variable, since pages opened from disk may
//                          not fetch files
//   kestron-catalogue.txt  what a later run needs to add to the archive
//   t/HASH.html            one page per forum thread
//   i/HASH.html            one page per e-mail message, forum message,
//                          display article and ENS story
//
// A run writes each file under a temporary name and renames it into
// place: first the fixed files and the pages of its items, then the
// catalogue, the search data and the search page, and index.html last, so
// that a run stopped at any point leaves an index whose every link leads
// to a page in place.
#ifndef KESTRON_HTML_ARCHIVE_LAYOUT_H_
#define KESTRON_HTML_ARCHIVE_LAYOUT_H_

#include <string_view>

namespace kestron {

inline constexpr std::string_view kIndexPageFile = "index.html";
inline constexpr std::string_view kSearchPageFile = "search.html";
inline constexpr std::string_view kStyleSheetFile = "style.css";
inline constexpr std::string_view kSortScriptFile = "sort.js";
inline constexpr std::string_view kSearchScriptFile = "search.js";
inline constexpr std::string_view kSearchDataFile = "search-data.js";
inline constexpr std::string_view kCatalogueFile = "kestron-catalogue.txt";
inline constexpr std::string_view kThreadPageFolder = "t";
inline constexpr std::string_view kItemPageFolder = "i";

}  // namespace kestron

#endif  // KESTRON_HTML_ARCHIVE_LAYOUT_H_
