// The fixed files of every archive: the stylesheet (a readable page in
// the reader's own sans-serif face, bodies in a monospaced face as the
// store's clients showed them, a dark variant when the system asks for
// one, and a print layout without the navigation), the index's sorting
// script and the search page's script. The scripts only ever put the
// archive's own data into the page as text (textContent), never as markup.
#ifndef KESTRON_HTML_ARCHIVE_FILES_H_
#define KESTRON_HTML_ARCHIVE_FILES_H_

#include <string_view>

namespace kestron {

std::string_view styleSheet();
std::string_view sortScript();
std::string_view searchScript();

}  // namespace kestron

#endif  // KESTRON_HTML_ARCHIVE_FILES_H_
