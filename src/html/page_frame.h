// The frame every page of the archive shares: the doctype; a head whose
// first element declares UTF-8, then a Content-Security-Policy that lets
// the page load nothing but the archive's own stylesheet and scripts (no
// inline script or style, no image, font, frame or connection, no form
// sent anywhere), the viewport, the title and the stylesheet; a body with
// the archive's navigation, the page's own content in <main>, and a footer
// naming the input file the page was made from. Every page in t/ and i/
// reaches the top of the folder through "../".
#ifndef KESTRON_HTML_PAGE_FRAME_H_
#define KESTRON_HTML_PAGE_FRAME_H_

#include <string>
#include <string_view>
#include <vector>

namespace kestron {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'none'; "
    "base-uri 'none'; form-action 'none'";

struct PageFrame {
  // "" for a page at the top of the folder, "../" for one in t/ or i/.
  std::string_view root;
  // The <title>, as HTML text (escaped).
  std::string title;
  // The body's class: which kind of page this is, for the stylesheet.
  std::string_view kind;
  // Scripts at the top of the folder, loaded after the page is parsed.
  std::vector<std::string_view> scripts;
  // Links after the archive's own, as HTML (each "<a ...>...</a>").
  std::string crumbs;
};

// From the doctype up to the start of <main>.
void appendPageStart(const PageFrame& frame, std::string& out);
// From the end of <main> to the end; the footer names `inputName`
// (stored bytes as the run named the file) when it is not empty.
void appendPageEnd(std::string_view inputName, std::string& out);

}  // namespace kestron

#endif  // KESTRON_HTML_PAGE_FRAME_H_
