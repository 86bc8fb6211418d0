// The message tree of a thread: the reply-tree order of its messages and
// the drawing with code page 437 line characters written at the top of the
// thread document under /T. Under /TO the table is put into tree order.
#ifndef KESTRON_THREAD_MESSAGE_TREE_H_
#define KESTRON_THREAD_MESSAGE_TREE_H_

#include "driver/text_writer.h"
#include "thread/thread_table.h"

namespace kestron {

// `table` is sorted, with parents resolved and replies counted.
void writeMessageTree(ThreadTable& table, TextWriter& document,
                      bool treeOrder);

}  // namespace kestron

#endif  // KESTRON_THREAD_MESSAGE_TREE_H_
