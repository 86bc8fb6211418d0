#include "thread/message_tree.h"

#include <algorithm>

#include "thread/first_positions.h"
#include "thread/tree_drawing.h"

namespace kestron {
namespace {

// The build's working state: the slots filled so far with their replies
// still to place, which entry each slot holds, and per entry the entries
// answering it, in ascending order, of which those taken are skipped.
//
// Two walks of the literal build are quadratic: the step back over every
// earlier slot after each scan, and the scan of the whole table for the
// replies of one message. Both are replaced by jumps that give the same
// placements: the step back goes straight to the nearest earlier slot whose
// scan would place something (a slot passed over places nothing, and once
// it cannot place anything it never can again: replies are only taken, and
// a scan starts at a later entry for every later root); a scan finds the
// first reply not yet taken by a binary search and a skip list.
class TreeBuilder {
 public:
  explicit TreeBuilder(const ThreadTable& table);
  MessageTree build();

 private:
  void placeRoot(int32_t root);
  void placeRepliesOf(int32_t root);
  void scanForReplies(int32_t root, size_t& current);
  size_t firstOpenReply(int32_t parent, int32_t from);
  int32_t takeReply(int32_t parent, int32_t from);
  size_t fill(int32_t entry, int32_t depth);
  void appendUnplaced();
  // Skip lists: the first reply position at or after `at` not taken yet,
  // and the highest slot at or below `slot` that may still place a reply
  // (-1 for none).
  size_t nextFreeReply(size_t at);
  int32_t nearestCandidate(int32_t slot);

  const ThreadTable& table_;
  size_t count_;
  MessageTree tree_;
  std::vector<int32_t> openReplies_;  // per slot
  std::vector<int32_t> slotEntry_;    // per slot
  // The replies of entry k are replies_[replyBegin_[k]] up to, not
  // including, replies_[replyBegin_[k + 1]]; nextReply_ links a taken one
  // to the position after it.
  std::vector<size_t> replyBegin_;
  std::vector<int32_t> replies_;
  std::vector<size_t> nextReply_;
  // Per slot: the slot itself while it may place a reply, else a lower one.
  std::vector<int32_t> candidate_;
  std::vector<bool> placed_;  // per entry
};

TreeBuilder::TreeBuilder(const ThreadTable& table)
    : table_(table),
      count_(static_cast<size_t>(table.messageCount)),
      replyBegin_(count_ + 1, 0),
      placed_(count_, false) {
  tree_.reserve(count_);
  openReplies_.reserve(count_);
  slotEntry_.reserve(count_);
  candidate_.reserve(count_);
  std::vector<int32_t> parentEntry(count_, -1);
  // In the sorted table the first entry of a number is the one a search
  // by number finds.
  FirstPositions entryOf(count_, [&table](size_t k) { return table.messageNumber[k]; });
  for (size_t k = 0; k < count_; ++k) {
    int32_t parent = table.parentNumber[k];
    if (parent == 0) continue;
    parentEntry[k] = entryOf.find(parent);
    if (parentEntry[k] >= 0) ++replyBegin_[static_cast<size_t>(parentEntry[k]) + 1];
  }
  for (size_t k = 0; k < count_; ++k) replyBegin_[k + 1] += replyBegin_[k];
  replies_.resize(replyBegin_[count_]);
  std::vector<size_t> end(replyBegin_.begin(), replyBegin_.end() - 1);
  for (size_t k = 0; k < count_; ++k) {
    if (parentEntry[k] >= 0) {
      replies_[end[static_cast<size_t>(parentEntry[k])]++] = static_cast<int32_t>(k);
    }
  }
  // Nothing is taken yet: every position links to itself.
  nextReply_.reserve(replies_.size() + 1);
  for (size_t i = 0; i <= replies_.size(); ++i) nextReply_.push_back(i);
}

size_t TreeBuilder::nextFreeReply(size_t at) {
  while (nextReply_[at] != at) {
    nextReply_[at] = nextReply_[nextReply_[at]];
    at = nextReply_[at];
  }
  return at;
}

int32_t TreeBuilder::nearestCandidate(int32_t slot) {
  while (slot >= 0 && candidate_[static_cast<size_t>(slot)] != slot) {
    int32_t lower = candidate_[static_cast<size_t>(slot)];
    if (lower >= 0) {
      candidate_[static_cast<size_t>(slot)] = candidate_[static_cast<size_t>(lower)];
    }
    slot = lower;
  }
  return slot;
}

size_t TreeBuilder::fill(int32_t entry, int32_t depth) {
  size_t k = static_cast<size_t>(entry);
  // A table made without the stored parents has only the resolved ones.
  const int32_t stored = k < table_.storedParentNumber.size()
                             ? table_.storedParentNumber[k]
                             : table_.parentNumber[k];
  tree_.push_back({table_.messageNumber[k], table_.parentNumber[k],
                   table_.recordPosition[k], table_.replyCount[k], depth, stored});
  openReplies_.push_back(table_.replyCount[k]);
  slotEntry_.push_back(entry);
  placed_[k] = true;
  size_t slot = tree_.size() - 1;
  bool mayPlace = table_.replyCount[k] > 0 && replyBegin_[k] < replyBegin_[k + 1];
  candidate_.push_back(mayPlace ? static_cast<int32_t>(slot)
                                : static_cast<int32_t>(slot) - 1);
  return slot;
}

// The position of the first reply to entry `parent` at or after entry
// `from` that is not placed yet, or the end of its replies.
size_t TreeBuilder::firstOpenReply(int32_t parent, int32_t from) {
  size_t p = static_cast<size_t>(parent);
  auto begin = replies_.begin() + static_cast<std::ptrdiff_t>(replyBegin_[p]);
  auto end = replies_.begin() + static_cast<std::ptrdiff_t>(replyBegin_[p + 1]);
  size_t at = static_cast<size_t>(std::lower_bound(begin, end, from) - replies_.begin());
  return std::min(nextFreeReply(at), replyBegin_[p + 1]);
}

// The first entry at or after `from` that answers entry `parent` and is not
// placed yet; it is taken out of the pending replies. -1 when there is none.
int32_t TreeBuilder::takeReply(int32_t parent, int32_t from) {
  size_t at = firstOpenReply(parent, from);
  if (at == replyBegin_[static_cast<size_t>(parent) + 1]) return -1;
  nextReply_[at] = at + 1;
  return replies_[at];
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

// After each scan the walk steps back from the slot before the last one
// filled, scanning again wherever replies are still open, down to the
// first slot; it only stops where a scan would place a reply.
void TreeBuilder::placeRepliesOf(int32_t root) {
  size_t current = tree_.size();
  while (tree_.size() < count_) {
    int32_t slot = nearestCandidate(static_cast<int32_t>(current) - 1);
    if (slot < 0) return;
    size_t s = static_cast<size_t>(slot);
    int32_t parent = slotEntry_[s];
    if (openReplies_[s] <= 0 || firstOpenReply(parent, root + 1) ==
                                    replyBegin_[static_cast<size_t>(parent) + 1]) {
      candidate_[s] = slot - 1;
      continue;
    }
    current = s;
    scanForReplies(root, current);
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
  size_t count =
      std::min({tree.size(), table.messageNumber.size(), table.parentNumber.size(),
                table.recordPosition.size(), table.replyCount.size()});
  for (size_t k = 0; k < count; ++k) {
    table.messageNumber[k] = tree[k].messageNumber;
    table.parentNumber[k] = tree[k].parentNumber;
    table.recordPosition[k] = tree[k].recordPosition;
    table.replyCount[k] = tree[k].replyCount;
    if (k < table.storedParentNumber.size()) {
      table.storedParentNumber[k] = tree[k].storedParentNumber;
    }
  }
}

void writeMessageTree(ThreadTable& table, TextWriter& document, bool treeOrder) {
  MessageTree tree = buildMessageTree(table);
  drawMessageTree(tree, document);
  if (treeOrder) applyTreeOrder(table, tree);
}

}  // namespace kestron
