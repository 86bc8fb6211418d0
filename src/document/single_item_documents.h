// The documents of the four single-message items: e-mail message, forum
// message, display article and ENS story. Each writer reads the item's
// fields behind the common header, writes the index line at its own point,
// and writes the header lines, recipient lines and message texts.
#ifndef KESTRON_STORE_SINGLE_ITEM_DOCUMENTS_H_
#define KESTRON_STORE_SINGLE_ITEM_DOCUMENTS_H_

#include "store/document_context.h"

namespace kestron {

DocumentResult writeEmailDocument(DocumentContext& context);
DocumentResult writeForumMessageDocument(DocumentContext& context);
DocumentResult writeDisplayArticleDocument(DocumentContext& context);
DocumentResult writeEnsStoryDocument(DocumentContext& context);

}  // namespace kestron

#endif  // KESTRON_STORE_SINGLE_ITEM_DOCUMENTS_H_
