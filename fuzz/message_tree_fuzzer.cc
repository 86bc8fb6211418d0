// The message tree alone, over a table made from fuzzed reply links: up to
// 3,000 messages with roots, chains, self-replies, cycles, replies numbered
// below their parents and links out of the thread. Tree order must list
// every message exactly once, each reply one level below the earlier slot
// it hangs from; tree order must move whole entries; and the drawing must
// be well formed: its heading, one line per message with the number at
// twice its depth plus one, only blanks and line characters before it, and
// its closing lines. Wherever the literal reply scan places every message,
// the slots and the drawing must be the reference model's.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "output/text_writer.h"
#include "fuzz_check.h"
#include "platform/memory_host.h"
#include "store/store_reader.h"
#include "store_builder.h"
#include "thread/message_tree.h"
#include "store/thread_table.h"
#include "thread/tree_drawing.h"
#include "tree_model.h"

namespace {

namespace fz = kestron::fuzzing;
namespace ref = kestron::reference;
using fz::check;

constexpr char kLineBytes[] = {' ', '\xB3', '\xC0', '\xC3', '\xC4'};

// The thread as records of 12 bytes, scanned by the real scan so that the
// table is one the program can make. The first byte gives the count,
// the third how numbers are spread; each further byte the parent of one
// message (messages without a byte are roots). Counts up to 250 come from
// one byte; beyond, two more bytes give up to 3,000, whose drawing alone
// can take megabytes.
kestron::ThreadTable fuzzedTable(fz::ByteSource& source) {
  size_t count = source.byte();
  if (count >= 250) count = 250 + source.u16() % 2751;
  const uint8_t spread = source.byte();
  kestron::testing::ByteBuilder out;
  out.i16(0);
  std::vector<int32_t> numbers(count);
  for (size_t i = 0; i < count; ++i) {
    // Ascending, descending, or scrambled by a multiplier.
    auto k = static_cast<int32_t>(i);
    numbers[i] = spread < 85    ? k + 1
                 : spread < 170 ? static_cast<int32_t>(count) - k
                                : (k * (2 * spread + 1)) % 6007 - 3000;
  }
  for (size_t i = 0; i < count; ++i) {
    int32_t parent = 0;
    if (!source.empty()) {
      const uint8_t choice = source.byte();
      if (choice < 16) {
        parent = 0;
      } else if (choice < 24) {
        parent = numbers[i];  // a self-reply
      } else if (choice < 32) {
        parent = 99999;  // out of the thread
      } else {
        // Any message within a distance, earlier or later in the file.
        const auto distance = static_cast<int64_t>(choice - 32) - 112;
        const int64_t j = static_cast<int64_t>(i) + distance;
        if (j >= 0 && j < static_cast<int64_t>(count)) {
          parent = numbers[static_cast<size_t>(j)];
        }
      }
    }
    out.i16(10).i32(numbers[i]).i32(parent).i16(0);
  }
  kestron::MemoryHost host;
  host.addFile("THREAD.DAT", out.bytes());
  std::unique_ptr<kestron::InputFile> input = host.openInput("THREAD.DAT");
  kestron::StoreReader reader(*input);
  return kestron::buildThreadTable(reader, reader.size(), false).table;
}

std::string drawingOf(const kestron::MessageTree& tree) {
  kestron::MemoryHost host;
  std::unique_ptr<kestron::OutputFile> file = host.createFile("TREE.TXT").file;
  {
    kestron::TextWriter document(kestron::ChannelKind::CreatedFile, *file);
    kestron::drawMessageTree(tree, document);
    document.close();
  }
  return host.file("TREE.TXT");
}

void checkOrder(const kestron::ThreadTable& table, const kestron::MessageTree& tree) {
  const auto n = static_cast<size_t>(table.messageCount);
  check(tree.size() == n, "one slot per message");
  std::vector<bool> listed(n, false);
  std::map<int32_t, size_t> slotOf;
  for (size_t s = 0; s < n; ++s) {
    const kestron::TreeSlot& slot = tree[s];
    const int32_t k = kestron::findMessage(table, slot.messageNumber);
    check(k >= 0, "a slot holds a message of the table");
    check(!listed[static_cast<size_t>(k)], "no message is listed twice");
    listed[static_cast<size_t>(k)] = true;
    const auto entry = static_cast<size_t>(k);
    check(slot.parentNumber == table.parentNumber[entry] &&
              slot.recordPosition == table.recordPosition[entry] &&
              slot.replyCount == table.replyCount[entry],
          "a slot carries its entry's parent, record and reply count");
    if (slot.depth > 0) {
      auto parent = slotOf.find(slot.parentNumber);
      check(parent != slotOf.end(), "a reply follows the message it answers");
      check(tree[parent->second].depth + 1 == slot.depth,
            "a reply stands one level below the message it answers");
    }
    slotOf.emplace(slot.messageNumber, s);
  }
}

void checkTreeOrder(const kestron::ThreadTable& sorted,
                    const kestron::MessageTree& tree) {
  kestron::ThreadTable table = sorted;
  kestron::applyTreeOrder(table, tree);
  for (size_t s = 0; s < tree.size(); ++s) {
    check(table.messageNumber[s] == tree[s].messageNumber &&
              table.parentNumber[s] == tree[s].parentNumber &&
              table.recordPosition[s] == tree[s].recordPosition &&
              table.replyCount[s] == tree[s].replyCount,
          "tree order moves whole entries into slot order");
  }
}

bool isLineByte(char c) {
  for (char allowed : kLineBytes) {
    if (c == allowed) return true;
  }
  return false;
}

void checkDrawing(const kestron::MessageTree& tree, const std::string& bytes) {
  check(fz::onlyCrLfLineEnds(bytes), "the drawing's line ends are CR LF");
  const std::string heading = "Message tree\r\n------------\r\n\r\n";
  check(fz::startsWith(bytes, heading), "the drawing starts with its heading");
  check(fz::endsWith(bytes, "\r\n\r\n\r\n"), "the drawing ends with empty lines");
  size_t at = heading.size();
  for (size_t s = 0; s < tree.size(); ++s) {
    const size_t end = bytes.find("\r\n", at);
    check(end != std::string::npos, "one line per slot");
    const std::string_view line(bytes.data() + at, end - at);
    const std::string number = kestron::trimmedNumberText(tree[s].messageNumber);
    if (s == 0) {
      check(line == number, "the first line is the first number");
    } else {
      const size_t start = 2 * static_cast<size_t>(tree[s].depth);
      check(line.size() == start + number.size() + 1 &&
                line.substr(start, number.size()) == number && line.back() == ' ',
            "a number stands at twice its depth plus one, one blank behind");
      for (char c : line.substr(0, start)) {
        check(isLineByte(c), "only blanks and line characters before a number");
      }
    }
    at = end + 2;
  }
  check(bytes.size() - at == 4, "two empty lines close the drawing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource source(data, size);
  const kestron::ThreadTable table = fuzzedTable(source);
  const kestron::MessageTree tree = kestron::buildMessageTree(table);
  checkOrder(table, tree);
  checkTreeOrder(table, tree);
  const std::string drawing = drawingOf(tree);
  checkDrawing(tree, drawing);

  if (table.messageCount == 0) return 0;
  const ref::ReferenceTree reference = ref::referenceBuild(table);
  if (!reference.placesAll) return 0;
  for (size_t s = 0; s < tree.size(); ++s) {
    const kestron::TreeSlot& a = tree[s];
    const kestron::TreeSlot& b = reference.slots[s];
    check(a.messageNumber == b.messageNumber && a.parentNumber == b.parentNumber &&
              a.recordPosition == b.recordPosition && a.replyCount == b.replyCount &&
              a.depth == b.depth,
          "the slots are the reply scan's");
  }
  const ref::ReferenceDrawing expected = ref::referenceDrawing(reference.slots);
  if (expected.connectorsComplete) {
    check(drawing == expected.bytes, "the drawing is the reply scan's");
  }
  return 0;
}
