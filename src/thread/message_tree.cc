#include "thread/message_tree.h"

#include <algorithm>

#include "thread/tree_drawing.h"

namespace kestron {
namespace {

// The build's working state: the slots filled so far with their replies
// still to place, which entry each slot holds, and per entry the entries
// answering it that are not placed yet, in ascending order.
class TreeBuilder {
 public:
  explicit TreeBuilder(const ThreadTable& table);
  MessageTree build();

 private:
  void placeRoot(int32_t root);
  void placeRepliesOf(int32_t root);
  void scanForReplies(int32_t root, size_t& current);
  int32_t takeReply(int32_t parent, int32_t from);
  size_t fill(int32_t entry, int32_t depth);
  void appendUnplaced();

  const ThreadTable& table_;
  size_t count_;
  MessageTree tree_;
  std::vector<int32_t> openReplies_;  // per slot
  std::vector<int32_t> slotEntry_;    // per slot
  std::vector<std::vector<int32_t>> pendingReplies_;  // per entry
  std::vector<bool> placed_;                           // per entry
};

TreeBuilder::TreeBuilder(const ThreadTable& table)
    : table_(table),
      count_(static_cast<size_t>(table.messageCount)),
      pendingReplies_(count_),
      placed_(count_, false) {
  tree_.reserve(count_);
  openReplies_.reserve(count_);
  slotEntry_.reserve(count_);
  for (size_t k = 0; k < count_; ++k) {
    int32_t parent = table.parentNumber[k];
    if (parent == 0) continue;
    int32_t p = findMessage(table, parent);
    if (p >= 0) pendingReplies_[static_cast<size_t>(p)].push_back(
        static_cast<int32_t>(k));
  }
}

size_t TreeBuilder::fill(int32_t entry, int32_t depth) {
  size_t k = static_cast<size_t>(entry);
  tree_.push_back({table_.messageNumber[k], table_.parentNumber[k],
                   table_.recordPosition[k], table_.replyCount[k], depth});
  openReplies_.push_back(table_.replyCount[k]);
  slotEntry_.push_back(entry);
  placed_[k] = true;
  return tree_.size() - 1;
}

// The first entry at or after `from` that answers entry `parent` and is not
// placed yet; it is taken out of the pending replies. -1 when there is none.
int32_t TreeBuilder::takeReply(int32_t parent, int32_t from) {
  std::vector<int32_t>& replies = pendingReplies_[static_cast<size_t>(parent)];
  auto found = std::lower_bound(replies.begin(), replies.end(), from);
  if (found == replies.end()) return -1;
  int32_t reply = *found;
  replies.erase(found);
  return reply;
}

// One scan for replies to the slot `current`, from the entry after the root
// on: each reply found is placed and the scan goes on looking for replies
// to it, until a reply without replies of its own is placed or the table
// ends. `current` is left at the last slot filled.
void TreeBuilder::scanForReplies(int32_t root, size_t& current) {
  int32_t parent = slotEntry_[current];
  int32_t from = root + 1;
  while (true) {
    int32_t reply = takeReply(parent, from);
    if (reply < 0) return;
    int32_t depth = tree_[current].depth + 1;
    --openReplies_[current];
    current = fill(reply, depth);
    if (table_.replyCount[static_cast<size_t>(reply)] == 0) return;
    parent = reply;
    from = reply + 1;
  }
}

// After each scan the walk steps back one slot at a time from the slot
// before the last one filled, scanning again wherever replies are still
// open, down to the first slot.
void TreeBuilder::placeRepliesOf(int32_t root) {
  size_t current = tree_.size();
  while (tree_.size() < count_ && current > 0) {
    --current;
    if (openReplies_[current] > 0) scanForReplies(root, current);
  }
}

void TreeBuilder::placeRoot(int32_t root) {
  fill(root, 0);
  if (table_.replyCount[static_cast<size_t>(root)] > 0) placeRepliesOf(root);
}

void TreeBuilder::appendUnplaced() {
  for (size_t k = 0; k < count_; ++k) {
    if (!placed_[k]) fill(static_cast<int32_t>(k), 0);
  }
}

MessageTree TreeBuilder::build() {
  for (size_t b = 0; b < count_; ++b) {
    if (table_.parentNumber[b] == 0) placeRoot(static_cast<int32_t>(b));
  }
  appendUnplaced();
  return std::move(tree_);
}

}  // namespace

MessageTree buildMessageTree(const ThreadTable& table) {
  return TreeBuilder(table).build();
}

void applyTreeOrder(ThreadTable& table, const MessageTree& tree) {
  size_t count = std::min({tree.size(), table.messageNumber.size(),
                           table.parentNumber.size(),
                           table.recordPosition.size(),
                           table.replyCount.size()});
  for (size_t k = 0; k < count; ++k) {
    table.messageNumber[k] = tree[k].messageNumber;
    table.parentNumber[k] = tree[k].parentNumber;
    table.recordPosition[k] = tree[k].recordPosition;
    table.replyCount[k] = tree[k].replyCount;
  }
}

void writeMessageTree(ThreadTable& table, TextWriter& document,
                      bool treeOrder) {
  MessageTree tree = buildMessageTree(table);
  drawMessageTree(tree, document);
  if (treeOrder) applyTreeOrder(table, tree);
}

}  // namespace kestron
