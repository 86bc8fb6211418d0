// The search: search.html, whose script (search.js) looks through the
// search data, search-data.js, which the catalogue gives. Pages opened
// from disk may not fetch other files, so the data is a script that
// assigns one object to the variable kestronSearch:
//
//   var kestronSearch = {"version": 1,
//     "items": [[PAGE, SUBJECT, KIND, DATE, WORDS], ...],
//     "messages": [[ITEM, ANCHOR, SENDER, DATE], ...],
//     "wordsLeftOut": N};
//
// one item per page with its folded words (search_words: the words of its
// names, addresses and bodies), and one message per message of an item
// (the index of its item, its anchor on the page, its sender and its
// date). A search finds an item when each word typed begins one of the
// item's words, of its subject or of a sender's name; it lists the item
// and, under it, the messages whose sender's name holds the most of the
// words typed.
//
// The words are held to kSearchDataLimit bytes of data: where the words
// of every item would pass it, those of the items beyond it (in the order
// of the catalogue) are left out and counted in wordsLeftOut. Those items
// are still found by their subject and senders, and the search page says
// how many they are.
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
