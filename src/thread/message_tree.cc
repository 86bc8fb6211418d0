#include "thread/message_tree.h"

namespace kestron {

void writeMessageTree(ThreadTable& table, TextWriter& document,
                      bool treeOrder) {
  (void)table; (void)document; (void)treeOrder;
}

}  // namespace kestron
