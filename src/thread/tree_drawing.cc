#include "thread/tree_drawing.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "output/text_writer.h"

namespace kestron {
namespace {

constexpr char kTee = static_cast<char>(195);
constexpr char kCorner = static_cast<char>(192);
constexpr char kStroke = static_cast<char>(196);
constexpr char kBar = static_cast<char>(179);

// The slot of the message each non-root slot is joined to: its parent, when
// that stands between the slot's root and the slot itself; -1 otherwise
// (for roots, and for a reply drawn below a later root).
std::vector<int32_t> joinedParents(const MessageTree& tree) {
  std::unordered_map<int32_t, size_t> slotOf;
  slotOf.reserve(tree.size() * 2);
  for (size_t s = 0; s < tree.size(); ++s) {
    slotOf.emplace(tree[s].messageNumber, s);
  }
  std::vector<int32_t> joined(tree.size(), -1);
  size_t lastRoot = 0;
  for (size_t g = 0; g < tree.size(); ++g) {
    if (tree[g].depth == 0) {
      lastRoot = g;
      continue;
    }
    auto parent = slotOf.find(tree[g].parentNumber);
    if (parent != slotOf.end() && parent->second >= lastRoot &&
        parent->second < g) {
      joined[g] = static_cast<int32_t>(parent->second);
    }
  }
  return joined;
}

// Per slot, the replies that will be drawn joined to it: a message "has
// replies to come" only while one of them is still below in the drawing.
std::vector<int32_t> drawnReplies(const std::vector<int32_t>& joined) {
  std::vector<int32_t> replies(joined.size(), 0);
  for (int32_t parent : joined) {
    if (parent >= 0) ++replies[static_cast<size_t>(parent)];
  }
  return replies;
}

int64_t startColumn(const TreeSlot& slot) {
  return 2 * static_cast<int64_t>(slot.depth) + 1;
}

}  // namespace

void drawMessageTree(const MessageTree& tree, TextWriter& document) {
  document.text("Message tree");
  document.lineEnd();
  document.text("------------\r\n");
  document.lineEnd();
  if (!tree.empty()) {
    document.text(trimmedNumberText(tree[0].messageNumber));
    document.lineEnd();
  }
  std::vector<int32_t> joined = joinedParents(tree);
  std::vector<int32_t> openReplies = drawnReplies(joined);
  std::string connector = {kCorner, kStroke};
  size_t lastRoot = 0;
  for (size_t g = 1; g < tree.size(); ++g) {
    std::string number = trimmedNumberText(tree[g].messageNumber);
    int64_t start = startColumn(tree[g]);
    std::string line(static_cast<size_t>(start) + number.size(), ' ');
    line.replace(static_cast<size_t>(start - 1), number.size(), number);
    if (start == 1) lastRoot = g;
    for (size_t h = lastRoot; h < g; ++h) {
      if (joined[g] == static_cast<int32_t>(h)) {
        --openReplies[h];
        connector = {openReplies[h] > 0 ? kTee : kCorner, kStroke};
      }
      // A bar stands only in the indentation: it never covers the number
      // (a reply numbered below its parent can leave an open reply at the
      // depth of the line being drawn).
      int64_t barColumn = startColumn(tree[h]);
      if (openReplies[h] > 0 && start > 1 && barColumn < start) {
        line[static_cast<size_t>(barColumn - 1)] = kBar;
      }
    }
    if (start > 2) line.replace(static_cast<size_t>(start - 3), 2, connector);
    document.text(line);
    document.lineEnd();
  }
  document.text("\r\n");
  document.lineEnd();
}

}  // namespace kestron
