// The message tree of a thread: the reply-tree order of its messages and
// the drawing with code page 437 line characters written at the top of the
// thread document under /T. Under /TO the table is put into tree order.
#ifndef KESTRON_THREAD_MESSAGE_TREE_H_
#define KESTRON_THREAD_MESSAGE_TREE_H_

#include <cstdint>
#include <vector>

#include "store/thread_table.h"

namespace kestron {

class TextWriter;

// One message in tree order.
struct TreeSlot {
  int32_t messageNumber = 0;
  int32_t parentNumber = 0;  // the table's resolved parent, 0 for none
  int64_t recordPosition = 0;
  int16_t replyCount = 0;
  int32_t depth = 0;               // 0 for a root, else the depth of its parent plus 1
  int32_t storedParentNumber = 0;  // the parent its record names
};

// Slot k holds the k-th message in tree order; every message of the table
// stands in exactly one slot.
using MessageTree = std::vector<TreeSlot>;

// The tree order of a sorted table: the roots in ascending number, each
// followed by its replies as the reply scan finds them. Messages the scan
// cannot reach from a root (a reply numbered below the message it answers,
// a cycle of replies) follow at the end, in ascending number, as roots.
MessageTree buildMessageTree(const ThreadTable& table);

// Gives entry k of the table the message of slot k (number, parents,
// record and reply count); the table is then in tree order, not sorted.
void applyTreeOrder(ThreadTable& table, const MessageTree& tree);

// `table` is sorted, with parents resolved and replies counted. Writes the
// drawing and, under `treeOrder`, puts the table into tree order.
void writeMessageTree(ThreadTable& table, TextWriter& document, bool treeOrder);

}  // namespace kestron

#endif  // KESTRON_THREAD_MESSAGE_TREE_H_
