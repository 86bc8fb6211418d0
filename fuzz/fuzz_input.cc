#include "fuzz_input.h"

#include <memory>
#include <optional>

#include "platform/memory_host.h"
#include "store/byte_order.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_record.h"
#include "store/thread_table.h"

#include <algorithm>
#include <array>

namespace kestron::fuzzing {
namespace {

// /C values outside the plain 0 and 32..132: range errors, fractions,
// base 16 and 8, huge values, text without digits.
// The last but one is a refused value long enough to break the console
// line; the last is /Q in place of a width.
constexpr std::array<std::string_view, 22> kOddWidths = {
    "/C",
    "/CX",
    "/C-5",
    "/C20",
    "/C31",
    "/C133",
    "/C65.5",
    "/C132.5",
    "/C&H40",
    "/C&O100",
    "/C&100",
    "/C99999",
    "/C-32768",
    "/C32767",
    "/C1E2",
    "/C.5",
    "/C65X",
    "/C&HFFFF",
    "/C-0",
    "/C64.5D0",
    "/C20-A-REFUSED-WIDTH-WITH-A-LONG-TAIL-THAT-DOES-NOT-FIT-ON-THE-LINE-"
    "BEHIND-THE-MESSAGE",
    "/Q"};

// /B values beyond 0..133.
// The last one shows the help screen instead of converting.
constexpr std::array<std::string_view, 13> kOddTabs = {
    "/B",    "/B-1", "/B-32768", "/B32767", "/B32768", "/B99999", "/B&HFFFF",
    "/B1E4", "/B-2", "/B1.5",    "/B&HFF",  "/BX",     "/?"};

// Answer lines for the question; 15 ends standard input.
constexpr std::array<std::string_view, 15> kAnswers = {
    "",      "y",       "a",   "n",     " n ", "Q",    "maybe", "y,n",
    "\"y\"", "\"n\" x", "\"y", "\t\ty", "yes", "y \r", ","};
// One past the last index of kAnswers, so it has to be tested before the table is read.
constexpr uint8_t kNoAnswer = 15;

// An empty argument still adds the separating blank when the tail holds something; callers drop
// that blank or skip the call.
void appendArgument(std::string& tail, std::string_view argument) {
  if (!tail.empty()) tail += ' ';
  tail += argument;
}

// Choices 2 to 102 give the widths 32 to 132, and from 103 on the odd values repeat in turn: 103
// is "/C", 124 is "/C" again. Choice 0 means no width argument and is filtered out by the caller.
std::string widthArgument(uint8_t choice) {
  if (choice == 1) return "/C0";
  if (choice <= 102) return "/C" + std::to_string(30 + choice);
  return std::string(kOddWidths[(choice - 103u) % kOddWidths.size()]);
}

// The top quarter of the tab choice also asks for UTF-8 output.
uint8_t tabChoice(const FuzzOptions& o) {
  return o.tab >= kUtf8Tabs ? static_cast<uint8_t>(o.tab - kUtf8Tabs) : o.tab;
}

// Choices 1 to 134 give /B0 to /B133. Higher ones index the odd values, so 147 gives (147 - 135) %
// 13 = 12, the "/?" entry.
std::string tabArgument(uint8_t choice) {
  if (choice <= 134) return "/B" + std::to_string(choice - 1);
  return std::string(kOddTabs[(choice - 135u) % kOddTabs.size()]);
}

std::string_view outputArgument(uint8_t names) {
  switch (names & 7) {
    case kNamedOutput:
      return "OUT.TXT";
    case kAscPattern:
      return "*.ASC";
    case kFolderPattern:
      return "OUT\\*";
    case kOutputIsInput:
      return "IN.DAT";
    case kDatPattern:
      return "*.DAT";
    case kOutputIsIndex:
      return "INDEX.LST";
    case kStandardOutput:
      return "-";
    default:
      return "";
  }
}

std::string_view indexArgumentName(uint8_t names) {
  switch ((names >> 3) & 3) {
    case kNoIndexName:
      return "";
    case kIndexIsInput:
      return "IN.DAT";
    case kLowerIndex:
      return "idx.lst";
    default:
      return "INDEX.LST";
  }
}

std::string optionArguments(const FuzzOptions& o) {
  std::string tail;
  if (o.flags & kDates) appendArgument(tail, "/D");
  if (o.flags & kTreeOrder) appendArgument(tail, "/TO");
  if (o.flags & kTree) appendArgument(tail, "/T");
  if (o.flags & kAsk) appendArgument(tail, "/A");
  if (o.flags & kIndexOnly) appendArgument(tail, "/X");
  if (o.extra & kRecover) appendArgument(tail, "/R");
  if (o.flags & kIndex) {
    appendArgument(tail, "/L" + std::string(indexArgumentName(o.names)));
  }
  if (o.names & kEarlyBadWidth) appendArgument(tail, "/C20");
  if (o.width != 0) appendArgument(tail, widthArgument(o.width));
  if (o.tab >= kUtf8Tabs) appendArgument(tail, "/U");
  if (tabChoice(o) != 0) appendArgument(tail, tabArgument(tabChoice(o)));
  return tail;
}

std::string fileArguments(const FuzzOptions& o) {
  std::string tail(o.flags & kWildcard ? "*.DAT" : kInputName);
  appendArgument(tail, outputArgument(o.names));
  // Without an output name the tail ends in the blank that appendArgument put there.
  if (tail.back() == ' ') tail.pop_back();
  return tail;
}

}  // namespace

std::string encodeOptions(const FuzzOptions& o) {
  return {static_cast<char>(o.flags),  static_cast<char>(o.width),
          static_cast<char>(o.tab),    static_cast<char>(o.answers),
          static_cast<char>(o.names),  static_cast<char>(o.indexTail),
          static_cast<char>(o.copies), static_cast<char>(o.block),
          static_cast<char>(o.extra)};
}

FuzzOptions decodeOptions(const uint8_t* data, size_t size) {
  auto at = [&](size_t i, uint8_t missing) { return i < size ? data[i] : missing; };
  FuzzOptions o;
  o.flags = at(0, 0);
  o.width = at(1, 0);
  o.tab = at(2, 0);
  o.answers = at(3, 0xFF);
  o.names = at(4, 0);
  o.indexTail = at(5, 0);
  o.copies = at(6, 0);
  o.block = at(7, 0);
  o.extra = at(8, 0);
  return o;
}

std::string storeFile(const FuzzOptions& o, std::string_view bytes) {
  std::string store(bytes.substr(0, kLargestStore));
  size_t block = std::min<size_t>(o.block, store.size());
  if (o.copies == 0 || block == 0) return store;
  const std::string original = store.substr(store.size() - block);
  const size_t copies =
      std::min<size_t>(16u * o.copies, (kLargestStore - store.size()) / block);
  store.reserve(store.size() + copies * block);
  for (size_t copy = 1; copy <= copies; ++copy) {
    std::string next = original;
    // Each copy of a record gets a number of its own.
    constexpr size_t kNumberAt = ThreadRecord::kMessageNumberAt;
    if (next.size() >= kNumberAt + 4) {
      auto number = static_cast<uint32_t>(
          littleEndian32(reinterpret_cast<const uint8_t*>(next.data()) + kNumberAt));
      number += static_cast<uint32_t>(copy);
      for (size_t i = 0; i < 4; ++i) {
        next[kNumberAt + i] = static_cast<char>((number >> (8 * i)) & 0xFF);
      }
    }
    store += next;
  }
  return store;
}

bool costsTooMuch(const FuzzOptions& o, const std::string& store) {
  if (o.flags & kIndexOnly) return false;
  MemoryHost host;
  host.addFile(std::string(kInputName), store);
  std::unique_ptr<InputFile> input = host.openInput(std::string(kInputName));
  StoreReader reader(*input);
  std::optional<StoreHeader> header = readStoreHeader(reader, reader.size());
  if (!header || header->itemType != ItemType::ForumThread) return false;
  ThreadScan scan =
      buildThreadTable(reader, reader.size(), true,
                       o.extra & kRecover ? ScanMode::Recover : ScanMode::Plain);
  return !scan.tooManyMessages && scan.table.messageCount > kLargestConvertedThread;
}

std::string commandTail(const FuzzOptions& o) {
  std::string options = optionArguments(o);
  std::string files = fileArguments(o);
  std::string tail;
  if (o.names & kOptionsFirst) {
    appendArgument(tail, options);
    appendArgument(tail, files);
  } else {
    appendArgument(tail, files);
    // The file arguments are never empty but the options may be, and this test avoids a trailing
    // blank.
    if (!options.empty()) appendArgument(tail, options);
  }
  if (o.names & kLowerCase) {
    for (char& c : tail) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return tail;
}

std::string standardInput(const FuzzOptions& o) {
  std::string input;
  for (uint8_t choice :
       {static_cast<uint8_t>(o.answers & 15), static_cast<uint8_t>(o.answers >> 4)}) {
    if (choice == kNoAnswer) break;
    input += kAnswers[choice];
    input += '\n';
  }
  return input;
}

bool showsHelp(const FuzzOptions& o) {
  return tabChoice(o) > 134 && tabArgument(tabChoice(o)) == "/?";
}

bool consoleOnStandardError(const FuzzOptions& o) {
  // A "/?" among the options ends the reading before the names behind it.
  return (o.names & 7) == kStandardOutput && !(showsHelp(o) && (o.names & kOptionsFirst));
}

bool quiet(const FuzzOptions& o) {
  return o.width != 0 && widthArgument(o.width) == "/Q";
}

// Upper-cased because the program upper-cases its arguments, so "idx.lst" is looked up as
// "IDX.LST". Empty both without /L and for a bare /L.
std::string indexName(const FuzzOptions& o) {
  if (!(o.flags & kIndex)) return {};
  std::string name(indexArgumentName(o.names));
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::string oldIndexContent(const FuzzOptions& o) {
  // Two lines of an earlier run, then an end-of-file mark at a distance from
  // the end chosen by `indexTail`: inside the last 128 bytes it is cut off,
  // further away it stays. The top bit leaves the mark out.
  std::string content =
      "OLD.DAT;E-mail message;Sec;Forum;Hello;   1\r\n"
      "OLD2.DAT;Forum thread;Forum;Sec;Subject;  12\r\n";
  if (!(o.indexTail & 0x80)) content += '\x1A';
  size_t filler = o.indexTail & 0x3F;
  if (o.indexTail & 0x40) filler += 100;  // reaches past the last 128 bytes
  // The filler holds further marks at offsets 39, 79, 119 and 159 but no line end. The first mark
  // lies within the last 128 bytes up to a filler of 127. With `indexTail` 0x5C the filler is 28 +
  // 100 = 128, so that mark stays and appendPoint finds the one at offset 39 instead.
  for (size_t i = 0; i < filler; ++i) {
    content += i % 40 == 39 ? '\x1A' : static_cast<char>('a' + i % 26);
  }
  return content;
}

}  // namespace kestron::fuzzing
