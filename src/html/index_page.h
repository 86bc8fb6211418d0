// index.html, the archive's front page, made from the catalogue: the
// forums in order of their names, each with its sections, each section a
// table of its threads and forum messages (subject, number of messages,
// first and last date, first sender); then tables of the e-mail messages
// (date, sender, subject), the display articles and the ENS stories (date,
// subject). Every table lists its rows by date and can be sorted by any
// column in the browser (sort.js), which needs no server; without scripts
// the tables stay in date order.
#ifndef KESTRON_HTML_INDEX_PAGE_H_
#define KESTRON_HTML_INDEX_PAGE_H_

#include <string>

namespace kestron {

class Catalogue;

std::string indexPage(const Catalogue& catalogue);

}  // namespace kestron

#endif  // KESTRON_HTML_INDEX_PAGE_H_
