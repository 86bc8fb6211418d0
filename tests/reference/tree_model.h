// The message tree's reply scan and drawing exactly as they are described,
// slot by slot, with every reply count taken as a reply still to come: the
// reference the fast tree code is compared with by its tests and the fuzz
// targets, wherever that scan places every message.
#ifndef KESTRON_TESTS_REFERENCE_TREE_MODEL_H_
#define KESTRON_TESTS_REFERENCE_TREE_MODEL_H_

#include <optional>
#include <string>
#include <vector>

#include "thread/message_tree.h"
#include "store/thread_table.h"

namespace kestron::reference {

struct ReferenceTree {
  MessageTree slots;
  // False when the scan leaves messages out (cycles, replies numbered below
  // the message they answer); `slots` then ends in empty slots.
  bool placesAll = false;
  int filled = 0;                 // slots the scan filled
  std::vector<bool> placedEntry;  // per table entry: reached by the scan
};

ReferenceTree referenceBuild(const ThreadTable& table);

struct ReferenceDrawing {
  std::string bytes;
  // False when a reply was drawn before any connector had been chosen.
  bool connectorsComplete = true;
};

// What the converter makes of the slots the scan leaves unfilled: the
// messages it did not reach, in ascending number, as roots.
MessageTree referenceOrder(const ThreadTable& table);

// The drawing of slots that hold every message (at least one). With
// `drawnReplies`, the converter's rules for what the scan leaves: a message
// has replies to come only while one of the replies drawn joined to it is
// still below, and a reply joined to nothing keeps the connector of the
// line before (a corner at first).
ReferenceDrawing referenceDrawing(
    const MessageTree& slots,
    std::optional<std::vector<int>> drawnReplies = std::nullopt);

// The drawing the converter makes of any slots, looking at every slot from
// the last root for every line: a reply is joined only to a parent drawn
// since the last root.
ReferenceDrawing literalDrawing(const MessageTree& slots);

}  // namespace kestron::reference

#endif  // KESTRON_TESTS_REFERENCE_TREE_MODEL_H_
