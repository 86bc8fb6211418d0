#include "tree_model.h"

#include <string>
#include <vector>

#include "output/text_writer.h"

namespace kestron::reference {
namespace {

const std::string kTee = "\xC3\xC4";
const std::string kCorner = "\xC0\xC4";
const std::string kBar = "\xB3";
const std::string kHeading = "Message tree\r\n------------\r\n\r\n";
const std::string kClosing = "\r\n\r\n";

}  // namespace

ReferenceTree referenceBuild(const ThreadTable& t) {
  int n = t.messageCount;
  std::vector<TreeSlot> slot(static_cast<size_t>(n) + 1);
  std::vector<int> open(static_cast<size_t>(n) + 1, 0);
  std::vector<int32_t> pending(static_cast<size_t>(n) + 1, 0);
  std::vector<bool> placed(static_cast<size_t>(n) + 1, false);
  for (int k = 1; k <= n; ++k) pending[k] = t.parentNumber[k - 1];
  auto fill = [&](int at, int entry, int32_t depth) {
    slot[at] = {t.messageNumber[entry - 1], t.parentNumber[entry - 1],
                t.recordPosition[entry - 1], t.replyCount[entry - 1], depth};
    open[at] = t.replyCount[entry - 1];
  };
  int next = 1;
  int current = 1;
  for (int b = 1; b <= n; ++b) {
    if (t.parentNumber[b - 1] != 0) continue;
    fill(next, b, 0);
    placed[b] = true;
    ++next;
    current = next;
    if (t.replyCount[b - 1] == 0) continue;
    // Walks back from the newest slot to the nearest one with open replies. For message 1 with
    // replies 2 and 3, slot 1 takes 2, which has no replies and stops the inner scan; the walk
    // returns to slot 1 and takes 3.
    while (next <= n && current > 1) {
      --current;
      int32_t lookingFor = slot[current].messageNumber;
      if (open[current] <= 0) continue;
      for (int k = b + 1; k <= n; ++k) {
        if (pending[k] != lookingFor) continue;
        fill(next, k, slot[current].depth + 1);
        placed[k] = true;
        --open[current];
        pending[k] = 0;
        // Goes down into the reply just placed. The scan carries on from k + 1 without starting
        // over, so only later table entries can be found as its replies.
        current = next;
        lookingFor = t.messageNumber[k - 1];
        ++next;
        if (t.replyCount[k - 1] == 0) break;
      }
    }
  }
  ReferenceTree result;
  result.placesAll = next > n;
  result.filled = next - 1;
  result.slots.assign(slot.begin() + 1, slot.end());
  result.placedEntry.assign(placed.begin() + 1, placed.end());
  return result;
}

MessageTree referenceOrder(const ThreadTable& t) {
  ReferenceTree reference = referenceBuild(t);
  MessageTree order(reference.slots.begin(), reference.slots.begin() + reference.filled);
  for (size_t k = 0; k < reference.placedEntry.size(); ++k) {
    if (reference.placedEntry[k]) continue;
    order.push_back(
        {t.messageNumber[k], t.parentNumber[k], t.recordPosition[k], t.replyCount[k], 0});
  }
  return order;
}

ReferenceDrawing referenceDrawing(const MessageTree& slots,
                                  std::optional<std::vector<int>> drawnReplies) {
  ReferenceDrawing result;
  std::string& out = result.bytes;
  out = kHeading + trimmedNumberText(slots[0].messageNumber) + "\r\n";
  std::vector<int> open;
  for (const TreeSlot& s : slots) open.push_back(s.replyCount);
  if (drawnReplies) open = *drawnReplies;
  std::string connector = drawnReplies ? kCorner : "";
  size_t lastRoot = 0;
  for (size_t g = 1; g < slots.size(); ++g) {
    std::string number = trimmedNumberText(slots[g].messageNumber);
    size_t start = 2 * static_cast<size_t>(slots[g].depth) + 1;
    // One blank more than the number needs, so every line after the first message ends in a blank.
    std::string line(number.size() + start, ' ');
    line.replace(start - 1, number.size(), number);
    if (start == 1) lastRoot = g;
    for (size_t h = lastRoot; h < g; ++h) {
      if (slots[h].messageNumber == slots[g].parentNumber) {
        // Lowered before the choice, so the last reply still to come gets the corner and the
        // earlier ones the tee.
        --open[h];
        connector = open[h] > 0 ? kTee : kCorner;
      }
      size_t bar = 2 * static_cast<size_t>(slots[h].depth) + 1;
      // Bars stand in the indentation only, never on the number.
      if (open[h] > 0 && start > 1 && bar < start) {
        line[bar - 1] = kBar[0];
      }
    }
    if (start > 2) {
      if (connector.size() != 2) result.connectorsComplete = false;
      // Has to follow the bars: a reply of depth 2 has its number at column 5 and its connector at
      // 3 and 4, and column 3 may already hold its parent's bar.
      line.replace(start - 3, 2, connector);
    }
    out += line + "\r\n";
  }
  out += kClosing;
  return result;
}

ReferenceDrawing literalDrawing(const MessageTree& slots) {
  // Counts exactly the pairs that referenceDrawing will join, over the same range from the last
  // root, so each count reaches zero at the last reply drawn.
  std::vector<int> drawn(slots.size(), 0);
  size_t lastRoot = 0;
  for (size_t g = 0; g < slots.size(); ++g) {
    if (slots[g].depth == 0) lastRoot = g;
    for (size_t h = lastRoot; h < g; ++h) {
      if (slots[h].messageNumber == slots[g].parentNumber) ++drawn[h];
    }
  }
  return referenceDrawing(slots, drawn);
}

}  // namespace kestron::reference
