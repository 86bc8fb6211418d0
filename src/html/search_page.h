// The search: search.html, whose script (search.js) looks through the
// search data, search-data.js, which the catalogue gives. Pages opened
// from disk may not fetch other files, so the data is a script that
// assigns one object to the variable kestronSearch:
//
//   var kestronSearch = {"version": 1, "wordsLeftOut": N,
//     "items": [[PAGE, SUBJECT, KIND], ...],
//     "entries": [[ITEM, ANCHOR, SENDER, DATE, WORDS], ...]};
//
// one item per page, one entry per message (a thread's message, or the
// single item itself): the index of its item, its anchor on the page, its
// sender, its date and its folded words (search_words), names and
// addresses among them. A search finds an entry when each word typed
// begins one of the entry's words or of its item's subject.
//
// The data is held to kSearchDataLimit bytes: where the words of every
// message would pass it, the words of the messages beyond it are left
// out (in the order of the catalogue) and counted in wordsLeftOut; those
// messages are still found by their sender and subject, and the search
// page says how many they are.
#ifndef KESTRON_HTML_SEARCH_PAGE_H_
#define KESTRON_HTML_SEARCH_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace kestron {

class Catalogue;

inline constexpr size_t kSearchDataLimit = 32 * 1024 * 1024;

std::string searchPage();
std::string searchData(const Catalogue& catalogue, size_t limit = kSearchDataLimit);

// Appends UTF-8 `text` as a JavaScript string literal, in double quotes:
// quotes, backslashes, control characters, "<", ">", "&" and the two line
// separators JavaScript takes for line ends are escaped.
void appendScriptString(std::string_view text, std::string& out);

}  // namespace kestron

#endif  // KESTRON_HTML_SEARCH_PAGE_H_
