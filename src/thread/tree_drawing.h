// The drawing of a message tree: a heading, then one line per slot with its
// number indented by its depth, joined to the message it answers by a tee
// or a corner (code page 437 bytes 195, 192 and 196), with vertical bars
// (179) in the columns of ancestors that still have replies to come below.
#ifndef KESTRON_THREAD_TREE_DRAWING_H_
#define KESTRON_THREAD_TREE_DRAWING_H_

#include "thread/message_tree.h"

namespace kestron {

class TextWriter;

void drawMessageTree(const MessageTree& tree, TextWriter& document);

}  // namespace kestron

#endif  // KESTRON_THREAD_TREE_DRAWING_H_
