// The document of a forum thread: the header lines with the "=" rule, the
// optional message tree, and every message with its header, From and To
// lines and text, in number order or in tree order.
#ifndef KESTRON_DOCUMENT_THREAD_DOCUMENT_H_
#define KESTRON_DOCUMENT_THREAD_DOCUMENT_H_

namespace kestron {

class TextWriter;
class ThreadItem;
struct DocumentSettings;

// Renders the thread, reading its messages one at a time in the order of
// the table (tree order under /TO). A record whose first length can no
// longer be read ends the document there.
void writeThreadDocument(ThreadItem& thread, const DocumentSettings& settings,
                         TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_THREAD_DOCUMENT_H_
