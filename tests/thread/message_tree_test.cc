#include "thread/message_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "thread/tree_drawing.h"
#include "thread_test_support.h"
#include "tree_model.h"

namespace kestron::testing {
namespace {

using reference::literalDrawing;
using reference::referenceBuild;
using reference::referenceDrawing;
using reference::referenceOrder;
using reference::ReferenceTree;

// The connectors stay apart from the numbers in the expected rows: written as one literal, the
// digits of "502" would be taken into the hex escape before them. Tee, corner, bar with its space,
// and two blanks are two bytes each, so a row at depth d has 2 * d bytes before its number.
const std::string kTee = "\xC3\xC4";
const std::string kCorner = "\xC0\xC4";
const std::string kBar = "\xB3";
const std::string kHeading = "Message tree\r\n------------\r\n\r\n";
const std::string kClosing = "\r\n\r\n";

std::string drawing(const ThreadTable& table) {
  MemoryDocument document;
  drawMessageTree(buildMessageTree(table), document.writer());
  return document.bytes();
}

// Callers spell out the trailing space themselves, since every row but the first ends in one,
// later roots included: "501" but "507 ".
std::string lines(std::initializer_list<std::string> body) {
  std::string out = kHeading;
  for (const std::string& line : body) out += line + "\r\n";
  return out + kClosing;
}

std::vector<int32_t> numbersOf(const MessageTree& tree) {
  std::vector<int32_t> numbers;
  for (const TreeSlot& slot : tree) numbers.push_back(slot.messageNumber);
  return numbers;
}

std::vector<int32_t> depthsOf(const MessageTree& tree) {
  std::vector<int32_t> depths;
  for (const TreeSlot& slot : tree) depths.push_back(slot.depth);
  return depths;
}

// 507 answers 480, which is not in the thread, so 507 is a second root.
ThreadTable workedExample() {
  return tableOf({{501, 0},
                  {502, 501},
                  {503, 501},
                  {504, 502},
                  {505, 504},
                  {506, 502},
                  {507, 480},
                  {508, 507}});
}

TEST(MessageTree, WorkedExampleOrderAndDepths) {
  MessageTree tree = buildMessageTree(workedExample());
  EXPECT_EQ(numbersOf(tree),
            (std::vector<int32_t>{501, 502, 504, 505, 506, 503, 507, 508}));
  EXPECT_EQ(depthsOf(tree), (std::vector<int32_t>{0, 1, 2, 3, 2, 1, 0, 1}));
}

TEST(MessageTree, WorkedExampleDrawing) {
  EXPECT_EQ(
      drawing(workedExample()),
      lines({"501", kTee + "502 ", kBar + " " + kTee + "504 ",
             kBar + " " + kBar + " " + kCorner + "505 ", kBar + " " + kCorner + "506 ",
             kCorner + "503 ", "507 ", kCorner + "508 "}));
}

TEST(MessageTree, TreeOrderMovesRecordsAndReplyCounts) {
  // The call below reorders its table in place, so an untouched copy is kept to look up where each
  // row came from.
  ThreadTable sorted = workedExample();
  ThreadTable table = sorted;
  MemoryDocument document;
  writeMessageTree(table, document.writer(), true);
  std::vector<int32_t> order = {501, 502, 504, 505, 506, 503, 507, 508};
  for (size_t k = 0; k < order.size(); ++k) {
    // The row of this message before the move: for k = 2 the message is 504, which stood at row 3
    // of the sorted table.
    int32_t from = findMessage(sorted, order[k]);
    EXPECT_EQ(table.recordPosition[k], sorted.recordPosition[from]) << k;
  }
  EXPECT_EQ(table.replyCount, (std::vector<int16_t>{2, 2, 1, 0, 0, 0, 1, 0}));
  // Reordering the table must not change what is drawn.
  EXPECT_EQ(document.bytes(), drawing(sorted));
}

TEST(MessageTree, WithoutTreeOrderTheTableStaysAsItWas) {
  ThreadTable table = workedExample();
  MemoryDocument document;
  writeMessageTree(table, document.writer(), false);
  ThreadTable sorted = workedExample();
  EXPECT_EQ(table.recordPosition, sorted.recordPosition);
  EXPECT_EQ(table.replyCount, sorted.replyCount);
  EXPECT_EQ(table.messageNumber, sorted.messageNumber);
}

TEST(MessageTree, SmallShapes) {
  struct Case {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> links;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"two roots", {{501, 0}, {502, 0}}, lines({"501", "502 "})},
           {"leaves only",
            {{501, 0}, {502, 501}, {503, 501}, {504, 501}},
            lines({"501", kTee + "502 ", kTee + "503 ", kCorner + "504 "})},
           {"depth two below a finished grandparent",
            {{501, 0}, {502, 501}, {503, 502}},
            lines({"501", kCorner + "502 ", "  " + kCorner + "503 "})},
           {"negative numbers",
            {{-5, 0}, {-3, -5}, {2, -3}, {-1, -5}},
            lines({"-5", kTee + "-3 ", kBar + " " + kCorner + "2 ", kCorner + "-1 "})},
           {"links out of the thread make roots",
            {{7, 3}, {8, 7}, {9, 1}},
            lines({"7", kCorner + "8 ", "9 "})},
       }) {
    EXPECT_EQ(drawing(tableOf(c.links)), c.expected) << c.name;
  }
}

// Messages the reply scan cannot reach follow as roots in ascending number,
// and nothing is drawn for the replies that moved there.
TEST(MessageTree, UnreachedMessagesFollowAsRoots) {
  struct Case {
    std::string name;
    std::vector<std::pair<int32_t, int32_t>> links;
    std::vector<int32_t> order;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"reply to itself",
            {{1, 0}, {3, 3}, {2, 1}},
            {1, 2, 3},
            lines({"1", kCorner + "2 ", "3 "})},
           {"cycle of two",
            {{5, 4}, {4, 5}, {1, 0}},
            {1, 4, 5},
            lines({"1", "4 ", "5 "})},
           {"all in a cycle", {{2, 3}, {3, 2}}, {2, 3}, lines({"2", "3 "})},
           {"reply numbered below its root",
            {{10, 0}, {5, 10}},
            {10, 5},
            lines({"10", "5 "})},
           // 6 keeps its reply count 1 for 3, which is not drawn below it:
           // no bar for 6 in the line of 7.
           {"no bar for a reply drawn elsewhere",
            {{3, 6}, {5, 0}, {6, 5}, {7, 5}},
            {5, 6, 7, 3},
            lines({"5", kTee + "6 ", kCorner + "7 ", "3 "})},
       }) {
    ThreadTable table = tableOf(c.links);
    MessageTree tree = buildMessageTree(table);
    EXPECT_EQ(numbersOf(tree), c.order) << c.name;
    EXPECT_EQ(drawing(table), c.expected) << c.name;
  }
}

TEST(MessageTree, TreeOrderWritesUnreachedMessagesOnceWithTheirCounts) {
  // 3 and 9 are the unreached ones and go to the end, so 3 moves from row 0 to row 3. 6 must keep
  // its count of 1 although 3 is not drawn below it.
  ThreadTable sorted = tableOf({{3, 6}, {5, 0}, {6, 5}, {7, 5}, {9, 9}});
  ThreadTable table = sorted;
  MemoryDocument document;
  writeMessageTree(table, document.writer(), true);
  std::vector<int32_t> order = {5, 6, 7, 3, 9};
  for (size_t k = 0; k < order.size(); ++k) {
    int32_t from = findMessage(sorted, order[k]);
    EXPECT_EQ(table.recordPosition[k], sorted.recordPosition[from]) << k;
    EXPECT_EQ(table.replyCount[k], sorted.replyCount[from]) << k;
  }
}

// A reply placed after a later branch of its grandparent: its parent still
// has a reply to come at the depth of that branch, but no bar may cover the
// branch's number.
TEST(MessageTree, ReplyPlacedAfterALaterBranch) {
  ThreadTable table = tableOf({{1, 0}, {3, 5}, {5, 1}, {7, 1}});
  EXPECT_EQ(numbersOf(buildMessageTree(table)), (std::vector<int32_t>{1, 5, 7, 3}));
  EXPECT_EQ(drawing(table),
            lines({"1", kTee + "5 ", kCorner + "7 ", "  " + kCorner + "3 "}));
}

// Mostly forests whose replies come later in a random order of creation,
// so that many replies carry lower numbers than their parents; now and then
// links at random, with cycles and replies to themselves, and a number that
// two messages share (a damaged store can hold one).
std::vector<std::pair<int32_t, int32_t>> randomLinks(std::mt19937& random) {
  auto below = [&](int limit) {
    return std::uniform_int_distribution<int>(0, limit - 1)(random);
  };
  int n = 2 + below(8);
  std::vector<int32_t> pool;
  for (int32_t v = -3; v <= 14; ++v) pool.push_back(v);
  std::shuffle(pool.begin(), pool.end(), random);
  pool.resize(static_cast<size_t>(n));
  if (below(6) == 0)
    pool[static_cast<size_t>(below(n))] = pool[static_cast<size_t>(below(n))];
  bool anyLinks = below(5) == 0;
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int i = 0; i < n; ++i) {
    int kind = below(10);
    int32_t parent = 0;
    if (kind == 1) {
      parent = 40;  // outside the thread
    } else if (kind >= 3) {
      parent = anyLinks ? pool[static_cast<size_t>(below(n))]
                        : (i > 0 ? pool[static_cast<size_t>(below(i))] : 0);
    }
    links.push_back({pool[static_cast<size_t>(i)], parent});
  }
  return links;
}

TEST(MessageTree, MatchesTheReplyScanWhereverItPlacesEveryMessage) {
  std::mt19937 random(20240611);
  int placedAll = 0;
  int outOfNumberOrder = 0;
  int belowLaterRoot = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    ThreadTable table = tableOf(randomLinks(random));
    MessageTree tree = buildMessageTree(table);
    // Every message exactly once, whatever the links.
    std::vector<int32_t> numbers = numbersOf(tree);
    std::multiset<int32_t> drawn(numbers.begin(), numbers.end());
    std::multiset<int32_t> all(table.messageNumber.begin(), table.messageNumber.end());
    ASSERT_EQ(drawn, all) << trial;

    ReferenceTree reference = referenceBuild(table);
    if (!reference.placesAll) continue;
    ++placedAll;
    for (size_t k = 0; k < tree.size(); ++k) {
      if (tree[k].depth > 0 && tree[k].parentNumber > tree[k].messageNumber) {
        ++outOfNumberOrder;
        break;
      }
    }
    size_t lastRoot = 0;
    for (size_t k = 0; k < tree.size(); ++k) {
      if (tree[k].depth == 0) lastRoot = k;
      bool parentInBranch = false;
      for (size_t h = lastRoot; h < k; ++h) {
        parentInBranch |= tree[h].messageNumber == tree[k].parentNumber;
      }
      if (tree[k].depth > 0 && !parentInBranch) {
        ++belowLaterRoot;
        break;
      }
    }
    ASSERT_EQ(numbersOf(tree), numbersOf(reference.slots)) << trial;
    ASSERT_EQ(depthsOf(tree), depthsOf(reference.slots)) << trial;
    for (size_t k = 0; k < tree.size(); ++k) {
      ASSERT_EQ(tree[k].recordPosition, reference.slots[k].recordPosition);
      ASSERT_EQ(tree[k].replyCount, reference.slots[k].replyCount);
    }
    reference::ReferenceDrawing expected = referenceDrawing(reference.slots);
    EXPECT_TRUE(expected.connectorsComplete) << trial;
    ASSERT_EQ(drawing(table), expected.bytes) << trial;
  }
  // The comparison covered many threads, replies numbered below their
  // parents too, and replies drawn below a later root.
  EXPECT_GT(placedAll, 3000);
  EXPECT_GT(outOfNumberOrder, 200);
  EXPECT_GT(belowLaterRoot, 20);
}

// Threads of up to 400 messages whose shapes make the build's step back
// and reply scan long: wide roots, deep chains, many roots, replies
// numbered below their parents, cycles and links out of the thread.
std::vector<std::pair<int32_t, int32_t>> randomShapedLinks(std::mt19937& random) {
  auto below = [&](int limit) {
    return std::uniform_int_distribution<int>(0, limit - 1)(random);
  };
  int n = 2 + below(399);
  int shape = below(4);
  std::vector<int32_t> numbers;
  for (int32_t v = 0; v < n; ++v) numbers.push_back(2 * v - 7);
  if (shape == 3) std::shuffle(numbers.begin(), numbers.end(), random);
  std::vector<std::pair<int32_t, int32_t>> links;
  for (int i = 0; i < n; ++i) {
    int32_t parent = 0;
    int pick = below(20);
    if (i > 0 && pick >= 2) {
      size_t earlier = static_cast<size_t>(shape == 0   ? 0
                                           : shape == 1 ? i - 1
                                                        : below(i));
      if (pick == 19) earlier = static_cast<size_t>(below(n));  // any, later too
      parent = numbers[std::min(earlier, numbers.size() - 1)];
    } else if (pick == 1) {
      parent = 9999;  // outside the thread
    }
    links.push_back({numbers[static_cast<size_t>(i)], parent});
  }
  return links;
}

// The order, depths and drawing of the build and the literal rules, also
// where the scan leaves messages unreached.
TEST(MessageTree, MatchesTheLiteralRulesOnLargeAndOddThreads) {
  std::mt19937 random(8642);
  int unreached = 0;
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<std::pair<int32_t, int32_t>> links =
        trial % 3 == 0 ? randomLinks(random) : randomShapedLinks(random);
    ThreadTable table = tableOf(links);
    MessageTree tree = buildMessageTree(table);
    MessageTree reference = referenceOrder(table);
    // referenceBuild serves only to count the threads with unreached messages; the comparison uses
    // referenceOrder, which covers those too, so no trial is skipped.
    if (!referenceBuild(table).placesAll) ++unreached;
    ASSERT_EQ(numbersOf(tree), numbersOf(reference)) << trial;
    ASSERT_EQ(depthsOf(tree), depthsOf(reference)) << trial;
    for (size_t k = 0; k < tree.size(); ++k) {
      ASSERT_EQ(tree[k].recordPosition, reference[k].recordPosition) << trial;
      ASSERT_EQ(tree[k].replyCount, reference[k].replyCount) << trial;
    }
    ASSERT_EQ(drawing(table), literalDrawing(reference).bytes) << trial;
  }
  EXPECT_GT(unreached, 100);
}

TEST(MessageTree, DeepChainOfThreeThousandStaysFast) {
  std::vector<std::pair<int32_t, int32_t>> links;
  // 1 answers 0 and is the root, so message k stands at depth k - 1.
  for (int32_t k = 1; k <= 3000; ++k) links.push_back({k, k - 1});
  ThreadTable table = tableOf(links);
  MessageTree tree = buildMessageTree(table);
  ASSERT_EQ(tree.size(), 3000u);
  EXPECT_EQ(tree.back().depth, 2999);
  std::string bytes = drawing(table);
  // No message has a second reply, so the 2998 levels before the corner are all blanks. The
  // prefixes of the whole drawing add up to about 9 million bytes.
  std::string last = std::string(2 * 2998, ' ') + kCorner + "3000 \r\n";
  EXPECT_NE(bytes.find(last), std::string::npos);
}

}  // namespace
}  // namespace kestron::testing
