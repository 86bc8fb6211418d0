// The document of a forum thread: the header lines with the "=" rule, the
// optional message tree, and every message with its header, From and To
// lines and text, in number order or in tree order.
#ifndef KESTRON_THREAD_THREAD_DOCUMENT_H_
#define KESTRON_THREAD_THREAD_DOCUMENT_H_

#include "store/document_context.h"

namespace kestron {

DocumentResult writeThreadDocument(DocumentContext& context);

}  // namespace kestron

#endif  // KESTRON_THREAD_THREAD_DOCUMENT_H_
