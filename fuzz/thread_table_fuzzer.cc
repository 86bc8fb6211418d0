// The thread scan alone, compared on every input with the literal record
// walk, exchange sort and parent resolution of the reference model. The
// first byte chooses how the thread data is made: taken as it stands, or
// built from short record descriptions (four bytes each, and a repeat
// count), so that threads of more than 3,000 distinct messages come from a
// few bytes. Whatever the data, the sorted table is strictly ascending,
// every parent is 0 or in the table, the reply counts add up, and under /X
// the table is the walk in file order. The recovering scan of the same
// data keeps only records the model reads as sound, none overlapping
// another or a stretch it skipped, each message once, with at most one
// entry of skipped bytes more than messages; where the plain walk meets
// no damage it finds exactly the plain table.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/memory_host.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store_builder.h"
#include "store/thread_table.h"
#include "thread_walk_model.h"

namespace {

namespace fz = kestron::fuzzing;
namespace ref = kestron::reference;
using fz::check;

// Records of 12 bytes or more: number, parent, and lengths that are mostly
// right and sometimes zero, negative or pointing elsewhere.
std::string describedThread(fz::ByteSource& source) {
  kestron::testing::ByteBuilder out;
  const uint8_t preamble = source.byte();
  const int preambleLength = preamble >= 250 ? -1 : preamble % 8;
  out.i16(preambleLength);
  if (preambleLength > 0) out.zeros(static_cast<size_t>(preambleLength));
  int32_t number = 0;
  while (!source.empty() && out.size() < 60000) {
    const auto delta = static_cast<int8_t>(source.byte());
    const uint8_t parentChoice = source.byte();
    const uint8_t lengths = source.byte();
    // Long runs are rare: the thread past 3,000 messages needs only a few.
    const uint8_t repeatChoice = source.byte();
    const size_t repeat =
        repeatChoice < 253 ? 1 : 1000u * static_cast<size_t>(repeatChoice - 252);
    for (size_t r = 0; r < repeat && out.size() < 60000; ++r) {
      number += delta == 0 ? 1 : delta;
      int32_t parent = parentChoice < 128   ? number - 1 - parentChoice % 8
                       : parentChoice < 160 ? 0
                       : parentChoice < 192 ? number
                                            : parentChoice * 1000;
      int headerLength = 10;
      int textLength = lengths & 15;
      if (lengths & 0x80) headerLength = (lengths & 0x40) ? -2 : (lengths & 63);
      if ((lengths & 0xF0) == 0x70) textLength = -1;
      out.i16(headerLength).i32(number).i32(parent);
      out.zeros(static_cast<size_t>(headerLength > 10 ? headerLength - 10 : 0));
      out.i16(textLength)
          .raw(std::string(textLength > 0 ? static_cast<size_t>(textLength) : 0, 't'));
    }
  }
  return out.bytes();
}

kestron::ThreadScan scan(const std::string& data, bool indexOnly,
                         kestron::ScanMode mode = kestron::ScanMode::Plain) {
  kestron::MemoryHost host;
  host.addFile("THREAD.DAT", data);
  std::unique_ptr<kestron::InputFile> input = host.openInput("THREAD.DAT");
  kestron::StoreReader reader(*input);
  return kestron::buildThreadTable(reader, reader.size(), indexOnly, mode);
}

// The recovered table against the model's reading of each record it keeps.
void checkRecovered(const std::string& data, const kestron::ThreadScan& recovered,
                    const kestron::ThreadScan& plain) {
  const kestron::ThreadTable& table = recovered.table;
  const kestron::ThreadDamage& damage = table.damage;
  const auto size = static_cast<int64_t>(data.size());
  struct Span {
    int64_t begin, end;
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < table.recordPosition.size(); ++i) {
    const int64_t at = table.recordPosition[i];
    const ref::ModelMessage m = ref::modelMessage(data, at);
    check(m.headerLength == m.textLengthAt && m.textLength >= 0,
          "a recovered record's lengths agree with its strings");
    check(at + m.textLengthAt + 2 <= size, "a recovered record's fields lie in the file");
    check(m.number == table.messageNumber[i], "a recovered entry is its record's number");
    int64_t end = std::min(at + m.textLengthAt + 2 + m.textLength, size);
    if (const kestron::CutText* cut = damage.cutOf(at)) {
      check(cut->endsAt <= end && cut->endsAt >= at + m.textLengthAt + 2,
            "a cut text ends inside its stated text");
      end = cut->endsAt;
    }
    spans.push_back({at, end});
    if (i > 0) {
      check(table.messageNumber[i - 1] < table.messageNumber[i],
            "each recovered message once, in number order");
    }
  }
  for (const kestron::SkippedBytes& s : damage.skipped) {
    check(s.count > 0 && s.places >= 1 && s.at >= 0 && s.at + s.count <= size,
          "skipped bytes lie in the file");
    spans.push_back({s.at, s.at + (s.places == 1 ? s.count : 1)});
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (size_t k = 1; k < spans.size(); ++k) {
    check(spans[k - 1].end <= spans[k].begin,
          "recovered records and skipped bytes never overlap");
  }
  check(damage.skipped.size() <= table.recordPosition.size() + 1,
        "one entry of skipped bytes at most behind each message and before the first");
  check(damage.cuts.size() <= table.recordPosition.size(), "one cut at most per message");
  if (!plain.table.damage.first.found() && !plain.tooManyMessages) {
    check(!recovered.tooManyMessages && !damage.first.found() && damage.skipped.empty() &&
              damage.cuts.empty(),
          "an undamaged thread recovers without damage");
    check(table.recordPosition == plain.table.recordPosition &&
              table.messageNumber == plain.table.messageNumber &&
              table.parentNumber == plain.table.parentNumber &&
              table.replyCount == plain.table.replyCount,
          "an undamaged thread recovers as it is walked");
  }
}

void checkAgainst(const kestron::ThreadTable& table, const ref::ModelThread& model,
                  bool sorted) {
  const size_t n = model.entries.size();
  check(table.messageCount == static_cast<int32_t>(n) &&
            table.messageNumber.size() == n && table.recordPosition.size() == n &&
            table.parentNumber.size() == n,
        "the table has one entry per distinct number");
  for (size_t i = 0; i < n; ++i) {
    const ref::ModelEntry& e = model.entries[i];
    check(table.messageNumber[i] == e.number, "the entry's number");
    check(table.recordPosition[i] == e.position, "the entry's first record");
    check(table.parentNumber[i] == e.parent, "the entry's parent");
    if (sorted) check(table.replyCount[i] == e.replies, "the entry's replies");
  }
}

void checkSortedTable(const kestron::ThreadTable& table) {
  int64_t withParent = 0, replies = 0;
  const auto n = static_cast<size_t>(table.messageCount);
  check(table.replyCount.size() == n, "one reply count per entry");
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) {
      check(table.messageNumber[i - 1] < table.messageNumber[i],
            "numbers are strictly ascending");
    }
    check(kestron::findMessage(table, table.messageNumber[i]) == static_cast<int32_t>(i),
          "findMessage finds every entry");
    int32_t parent = table.parentNumber[i];
    if (parent != 0) {
      ++withParent;
      check(kestron::findMessage(table, parent) >= 0, "a parent is 0 or in the table");
    }
    replies += table.replyCount[i];
  }
  check(replies == withParent, "the reply counts add up to the replies");
}

// The messages of the table's first entries as the thread reads them,
// against the model's reading of the same records (a few suffice: every
// record is read by the same steps).
void checkMessages(const std::string& data, const kestron::ThreadTable& table) {
  kestron::MemoryHost host;
  host.addFile("THREAD.DAT", data);
  std::unique_ptr<kestron::InputFile> input = host.openInput("THREAD.DAT");
  kestron::StoreReader reader(*input);
  const kestron::StoreHeader header;
  kestron::ThreadItem thread(reader, header, table);
  const size_t n = std::min<size_t>(table.recordPosition.size(), 64);
  for (size_t j = 0; j < n; ++j) {
    const kestron::LentThreadMessage* lent = thread.messageInPlace(j);
    const ref::ModelMessage m = ref::modelMessage(data, table.recordPosition[j]);
    check(lent != nullptr, "every entry's record gives its message");
    check(lent->messageNumber == m.number && lent->parentNumber == m.parent,
          "the message's numbers");
    check(lent->posted == m.posted && lent->flags == m.flags,
          "the message's time and flags");
    check(lent->fromName == m.fromName && lent->fromAddress == m.fromAddress &&
              lent->toName == m.toName && lent->toAddress == m.toAddress,
          "the message's strings");
    // A text that recovery ended early ends there.
    std::string_view text = m.text;
    if (const kestron::CutText* cut = table.damage.cutOf(table.recordPosition[j])) {
      text = text.substr(0, static_cast<size_t>(cut->endsAt - (table.recordPosition[j] +
                                                               m.textLengthAt + 2)));
    }
    check(std::string_view(lent->text.data(), lent->text.size()) == text,
          "the message's text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource source(data, size);
  const uint8_t mode = source.byte();
  const std::string thread =
      mode & 1 ? describedThread(source) : std::string(source.rest());
  // The scan's reader stands at offset 0, where the preamble starts.
  const ref::ModelThread walk = ref::modelThreadWalk(thread, 0);

  kestron::ThreadScan fileOrder = scan(thread, true);
  check(fileOrder.tooManyMessages == walk.tooMany,
        "too many messages exactly past 3,000 distinct numbers");
  if (walk.tooMany) {
    check(fileOrder.table.messageCount == 0, "a thread too large has no table");
  } else {
    checkAgainst(fileOrder.table, walk, false);
  }

  kestron::ThreadScan sorted = scan(thread, false);
  check(sorted.tooManyMessages == walk.tooMany, "the same scan without /X");
  if (walk.tooMany) {
    check(sorted.table.messageCount == 0, "a thread too large has no table");
    return 0;
  }
  checkSortedTable(sorted.table);
  // The model's sort is quadratic; past a few hundred entries the checks
  // above and the file-order comparison stand for it.
  if (walk.entries.size() <= 400) {
    checkAgainst(sorted.table, ref::modelThreadTable(walk), true);
  }
  checkMessages(thread, sorted.table);

  kestron::ThreadScan recovered = scan(thread, false, kestron::ScanMode::Recover);
  if (!recovered.tooManyMessages) {
    checkSortedTable(recovered.table);
    checkRecovered(thread, recovered, sorted);
    checkMessages(thread, recovered.table);
  }
  return 0;
}
