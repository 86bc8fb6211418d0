// The message tree's reply scan and drawing exactly as they are described,
// slot by slot, with every reply count taken as a reply still to come: the
// reference the fast tree code is compared with by its tests and the fuzz
// targets, wherever that scan places every message.
#ifndef KESTRON_TESTS_REFERENCE_TREE_MODEL_H_
#define KESTRON_TESTS_REFERENCE_TREE_MODEL_H_

#include <string>

#include "thread/message_tree.h"
#include "thread/thread_table.h"

namespace kestron::reference {

struct ReferenceTree {
  MessageTree slots;
  // False when the scan leaves messages out (cycles, replies numbered below
  // the message they answer); `slots` then ends in empty slots.
  bool placesAll = false;
};

ReferenceTree referenceBuild(const ThreadTable& table);

struct ReferenceDrawing {
  std::string bytes;
  // False when a reply was drawn before any connector had been chosen.
  bool connectorsComplete = true;
};

// The drawing of slots that hold every message (at least one).
ReferenceDrawing referenceDrawing(const MessageTree& slots);

}  // namespace kestron::reference

#endif  // KESTRON_TESTS_REFERENCE_TREE_MODEL_H_
