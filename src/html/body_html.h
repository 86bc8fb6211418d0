// A message body as a page shows it: the stored text with its markup codes
// resolved as for a document ("@b", "@l" and "@@"), in one <pre> element
// that the stylesheet lets wrap at the browser's width, so no line break is
// made here. LF ends a line and TABs stay; the bytes the markup step left
// in place of a code stand for nothing; every other byte becomes one
// character, as in the page's other stored texts (html_text): a stored
// byte 0 and a CR, also one before an LF, show the screen's signs for
// them, as mail shows them, so that the stored bytes can be told back. An address
// beginning with http://, https:// or mailto: becomes a link that tells
// the browser not to follow it for ranking nor to give the new page a hold
// on this one (rel="nofollow noopener"); nothing else does. The body's
// words go to the search (search_words) on the same pass.
#ifndef KESTRON_HTML_BODY_HTML_H_
#define KESTRON_HTML_BODY_HTML_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/item_type.h"
#include "text/markup_codes.h"

namespace kestron {

class SearchWords;

class BodyHtml {
 public:
  explicit BodyHtml(ItemType itemType) : itemType_(itemType) {}
  // Appends the <pre class="body"> element of `body` to `out` and its
  // words to `words` (when given). The markup step resolves the body where
  // it lies (it may be lent from a store file's window); every byte it
  // changed is put back before the call returns.
  void append(std::span<char> body, std::string& out, SearchWords* words);

 private:
  ItemType itemType_;
  std::vector<MarkupChange> changes_;
  std::vector<uint32_t> markers_;
  std::string link_;
};

}  // namespace kestron

#endif  // KESTRON_HTML_BODY_HTML_H_
