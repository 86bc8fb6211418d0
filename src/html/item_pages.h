// The pages of the single items: an e-mail message (subject, sender,
// recipients, copies, date and each text part), a forum message (its forum
// and section, sender, recipients, date, whether it is private, and its
// text), a display article (subject, date, forum and section where it names
// them, text) and an ENS story (subject, date, its two keywords, text).
// Each links back to the index: a forum message to its section, the others
// to their part of the index. A renderer takes the item over: its texts
// are resolved in place on their way to the page.
#ifndef KESTRON_HTML_ITEM_PAGES_H_
#define KESTRON_HTML_ITEM_PAGES_H_

#include "html/archive_catalogue.h"
#include "html/thread_page.h"

namespace kestron {

class PageWriter;
struct StoreHeader;
struct EmailItem;
struct ForumMessageItem;
struct DisplayArticleItem;
struct EnsStoryItem;

// The ids of the index's parts for the single items without a section.
inline constexpr std::string_view kEmailAnchor = "e-mail";
inline constexpr std::string_view kArticleAnchor = "articles";
inline constexpr std::string_view kStoryAnchor = "stories";

// Each writes the page and returns the item's catalogue entry without its
// page and identity.
CatalogueEntry writeEmailPage(EmailItem& item, const StoreHeader& header,
                              const PageSettings& settings, PageWriter& page);
CatalogueEntry writeForumMessagePage(ForumMessageItem& item, const StoreHeader& header,
                                     const PageSettings& settings, PageWriter& page);
CatalogueEntry writeDisplayArticlePage(DisplayArticleItem& item,
                                       const StoreHeader& header,
                                       const PageSettings& settings, PageWriter& page);
CatalogueEntry writeEnsStoryPage(EnsStoryItem& item, const StoreHeader& header,
                                 const PageSettings& settings, PageWriter& page);

}  // namespace kestron

#endif  // KESTRON_HTML_ITEM_PAGES_H_
