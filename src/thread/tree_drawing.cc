#include "thread/tree_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "output/text_writer.h"
#include "platform/decimal_digits.h"
#include "thread/first_positions.h"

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
  FirstPositions slotOf(tree.size(), [&tree](size_t s) { return tree[s].messageNumber; });
  std::vector<int32_t> joined(tree.size(), -1);
  size_t lastRoot = 0;
  for (size_t g = 0; g < tree.size(); ++g) {
    if (tree[g].depth == 0) {
      lastRoot = g;
      continue;
    }
    int32_t parent = slotOf.find(tree[g].parentNumber);
    if (parent >= 0 && static_cast<size_t>(parent) >= lastRoot &&
        static_cast<size_t>(parent) < g) {
      joined[g] = parent;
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

// The trimmed number text of a message number, without a string of its own.
std::string_view numberDigits(int32_t number, std::array<char, 16>& buffer) {
  char* end = putDecimal(buffer.data(), number);
  return {buffer.data(), static_cast<size_t>(end - buffer.data())};
}

}  // namespace

// A vertical bar stands in the column of every depth at which a slot drawn
// since the last root still has replies to come below. Those slots are
// counted per depth as the lines go by, and the bars they call for are
// kept drawn in one run of columns that changes only where a count comes
// to or leaves 0, so a line costs work in proportion to its own length,
// not to the number of lines above it or to its depth times its length.
void drawMessageTree(const MessageTree& tree, TextWriter& document) {
  document.text("Message tree");
  document.lineEnd();
  document.text("------------\r\n");
  document.lineEnd();
  std::array<char, 16> digits;
  if (!tree.empty()) {
    document.textLine(numberDigits(tree[0].messageNumber, digits));
  }
  std::vector<int32_t> joined = joinedParents(tree);
  std::vector<int32_t> openReplies = drawnReplies(joined);
  // Per depth, the slots since the last root with replies to come; depths
  // up to `deepest` may be non-zero. `bars` holds a bar in column 2 x d
  // (from 0) for each depth d whose count is above 0, blanks elsewhere.
  std::vector<int32_t> openAtDepth(tree.size() + 1, 0);
  size_t deepest = 0;
  std::string bars;
  auto drawBar = [&bars](size_t depth, char c) {
    if (bars.size() < 2 * depth + 1) bars.resize(2 * depth + 1, ' ');
    bars[2 * depth] = c;
  };
  auto joinRange = [&](size_t slot) {
    if (openReplies[slot] <= 0) return;
    size_t depth = static_cast<size_t>(tree[slot].depth);
    if (++openAtDepth[depth] == 1) drawBar(depth, kBar);
    deepest = std::max(deepest, depth);
  };
  if (!tree.empty()) joinRange(0);
  char connector[2] = {kCorner, kStroke};
  // Each line is built in place in `line`, which only ever grows: its
  // first 2 x depth bytes are the indentation, then the number and a blank.
  std::string line;
  for (size_t g = 1; g < tree.size(); ++g) {
    size_t depth = static_cast<size_t>(tree[g].depth);
    if (depth == 0) {
      // A root starts a new range: nothing above it draws a bar below it.
      std::fill(openAtDepth.begin(),
                openAtDepth.begin() + static_cast<std::ptrdiff_t>(deepest) + 1, 0);
      // Bars stand at depths up to `deepest` only.
      std::fill(bars.begin(),
                bars.begin() +
                    static_cast<std::ptrdiff_t>(std::min(bars.size(), 2 * deepest + 1)),
                ' ');
      deepest = 0;
    }
    if (joined[g] >= 0) {
      size_t h = static_cast<size_t>(joined[g]);
      size_t parentDepth = static_cast<size_t>(tree[h].depth);
      if (--openReplies[h] == 0 && --openAtDepth[parentDepth] == 0) {
        drawBar(parentDepth, ' ');
      }
      connector[0] = openReplies[h] > 0 ? kTee : kCorner;
    }
    // The number starts in column 2 x depth + 1 and is followed by one
    // blank; a bar stands only in the indentation, never over the number.
    size_t indent = 2 * depth;
    if (line.size() < indent + digits.size() + 1) line.resize(indent + digits.size() + 1);
    char* out = line.data();
    size_t barred = std::min(bars.size(), indent);
    std::memcpy(out, bars.data(), barred);
    std::memset(out + barred, ' ', indent - barred);
    if (depth > 0) std::memcpy(out + indent - 2, connector, 2);
    std::string_view number = numberDigits(tree[g].messageNumber, digits);
    std::memcpy(out + indent, number.data(), number.size());
    out[indent + number.size()] = ' ';
    document.textLine({out, indent + number.size() + 1});
    joinRange(g);
  }
  document.text("\r\n");
  document.lineEnd();
}

}  // namespace kestron
