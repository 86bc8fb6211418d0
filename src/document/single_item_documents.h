// The documents of the four single-message items: e-mail message, forum
// message, display article and ENS story. Each renderer writes the header
// lines, recipient lines and message texts of a decoded item. A renderer
// takes the item over: its texts move on into the markup step, which
// resolves them in place, so a body is never copied on its way out.
#ifndef KESTRON_DOCUMENT_SINGLE_ITEM_DOCUMENTS_H_
#define KESTRON_DOCUMENT_SINGLE_ITEM_DOCUMENTS_H_

namespace kestron {

class TextWriter;
struct DocumentSettings;
struct EmailItem;
struct ForumMessageItem;
struct DisplayArticleItem;
struct EnsStoryItem;

void writeEmailDocument(EmailItem item, const DocumentSettings& settings,
                        TextWriter& document);
void writeForumMessageDocument(ForumMessageItem item, const DocumentSettings& settings,
                               TextWriter& document);
void writeDisplayArticleDocument(DisplayArticleItem item,
                                 const DocumentSettings& settings, TextWriter& document);
void writeEnsStoryDocument(EnsStoryItem item, const DocumentSettings& settings,
                           TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_SINGLE_ITEM_DOCUMENTS_H_
