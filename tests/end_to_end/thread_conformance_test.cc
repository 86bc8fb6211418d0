// Forum threads converted by the whole program, checked byte for byte
// against the thread rules: the tree together with dates, reply counts,
// private marks and negative message numbers; threads whose reply links
// all leave the thread; the "=" rule under the longest subject; a count of
// ten replies; where the record walk ends for files of 167, 168 and 169
// bytes behind a record at offset 100; and header lengths that disagree
// with the strings either way, which the walk follows while the document
// reads the fields one after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"
#include "thread_walk_model.h"

namespace kestron::testing {
namespace {

const std::string kTee = "\xC3\xC4";
const std::string kCorner = "\xC0\xC4";
const std::string kBar = "\xB3";
// The default posting time of the builder, as the /D columns show it.
const std::string kPosted = "   03/05/96   10:15:00";

Header gardening() {
  Header h;
  h.forumName = "Gardening";
  h.sectionName = "Roses";
  h.subject = "Pruning";
  return h;
}

ThreadMessage message(int32_t number, int32_t parent, uint8_t flags = 0) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  m.flags = flags;
  m.fromName = "Ann Lee";
  m.fromAddress = "A100";
  m.toName = "All";
  m.text = "Text " + std::to_string(number);
  return m;
}

std::string convert(MemoryHost& host, const std::string& file, std::string_view options) {
  host.addFile("THREAD.DAT", file);
  std::string tail = "THREAD.DAT";
  if (!options.empty()) tail += " " + std::string(options);
  return consoleAfterBanner(runInMemory(host, tail));
}

std::string identification(const std::string& totalLine) {
  return crlfLines({
             "Forum thread;  input file = THREAD.DAT   output file = THREAD.TXT",
             "Gardening Forum   Section: Roses   Subject: Pruning",
             "Last updated: 01/01/96",
         }) +
         totalLine + "\r\n";
}

std::string headerLines(const std::string& countText) {
  return crlfLines({"Gardening Forum   Section: Roses",
                    "Subject: Pruning   Total messages: " + countText}) +
         std::string(35 + countText.size(), '=') + "\r\n\r\n";
}

// One message as written: its header line, From and To lines, an empty
// line, its one-line text and the two empty lines that close it.
std::string messageBlock(const std::string& headerLine, int32_t number) {
  return crlfLines({headerLine, "From: Ann Lee, A100", "To:   All", "",
                    "Text " + std::to_string(number), "", ""});
}

// -5 (private) has the replies -3 and 2 (private); -3 has the reply 3; 2
// has 7 and 8; 40 answers 6, which is not in the thread, and has the reply
// 41. Tree order: -5, -3, 3, 2, 7, 8, 40, 41 at depths 0, 1, 2, 1, 2, 2,
// 0, 1.
std::string signedThread() {
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(41, 40), message(8, 2),         message(2, -5, 4),
                     message(3, -3),  message(-5, 0, 4 | 2), message(7, 2),
                     message(-3, -5), message(40, 6)};
  return buildThread(thread);
}

const std::string kSignedTree =
    crlfLines({"Message tree", "------------", "", "-5", kTee + "-3 ",
               kBar + " " + kCorner + "3 ", kCorner + "2 ", "  " + kTee + "7 ",
               "  " + kCorner + "8 ", "40 ", kCorner + "41 ", "", ""});

TEST(ThreadConformance, TreeWithDatesInNumberOrder) {
  MemoryHost host;
  std::string console = convert(host, signedThread(), "/T /D");
  EXPECT_EQ(console, identification("Total messages: 8 "));
  EXPECT_EQ(host.file("THREAD.TXT"),
            headerLines("8") + kSignedTree +
                messageBlock("#-5 [P]   2 Replies" + kPosted, -5) +
                messageBlock("#-3   Reply to #-5   1 Reply" + kPosted, -3) +
                messageBlock("#2 [P]   Reply to #-5   2 Replies" + kPosted, 2) +
                messageBlock("#3   Reply to #-3" + kPosted, 3) +
                messageBlock("#7   Reply to #2" + kPosted, 7) +
                messageBlock("#8   Reply to #2" + kPosted, 8) +
                messageBlock("#40   Reply to #6   1 Reply" + kPosted, 40) +
                messageBlock("#41   Reply to #40" + kPosted, 41));
}

TEST(ThreadConformance, TreeOrderWithDates) {
  MemoryHost host;
  convert(host, signedThread(), "/TO /D");
  EXPECT_EQ(host.file("THREAD.TXT"),
            headerLines("8") + kSignedTree +
                messageBlock("#-5 [P]   2 Replies" + kPosted, -5) +
                messageBlock("#-3   Reply to #-5   1 Reply" + kPosted, -3) +
                messageBlock("#3   Reply to #-3" + kPosted, 3) +
                messageBlock("#2 [P]   Reply to #-5   2 Replies" + kPosted, 2) +
                messageBlock("#7   Reply to #2" + kPosted, 7) +
                messageBlock("#8   Reply to #2" + kPosted, 8) +
                messageBlock("#40   Reply to #6   1 Reply" + kPosted, 40) +
                messageBlock("#41   Reply to #40" + kPosted, 41));
}

TEST(ThreadConformance, TreeOrderWithoutDates) {
  MemoryHost host;
  convert(host, signedThread(), "/TO");
  EXPECT_EQ(host.file("THREAD.TXT"),
            headerLines("8") + kSignedTree + messageBlock("#-5 [P]   2 Replies", -5) +
                messageBlock("#-3   Reply to #-5   1 Reply", -3) +
                messageBlock("#3   Reply to #-3", 3) +
                messageBlock("#2 [P]   Reply to #-5   2 Replies", 2) +
                messageBlock("#7   Reply to #2", 7) +
                messageBlock("#8   Reply to #2", 8) +
                messageBlock("#40   Reply to #6   1 Reply", 40) +
                messageBlock("#41   Reply to #40", 41));
}

// 5 lies below the lowest number, 99 and 12 are missing: three roots, each
// header line still naming the stored parent.
TEST(ThreadConformance, EveryParentOutsideTheThread) {
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(13, 12), message(11, 99), message(10, 5)};
  MemoryHost host;
  std::string console = convert(host, buildThread(thread), "/TO");
  EXPECT_EQ(console, identification("Total messages: 3 "));
  EXPECT_EQ(
      host.file("THREAD.TXT"),
      headerLines("3") +
          crlfLines({"Message tree", "------------", "", "10", "11 ", "13 ", "", ""}) +
          messageBlock("#10   Reply to #5", 10) + messageBlock("#11   Reply to #99", 11) +
          messageBlock("#13   Reply to #12", 13));
}

TEST(ThreadConformance, TenRepliesAndAMessageNumberedZero) {
  // 0 is a message like any other; a parent 0 is no reply link.
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(1, 0), message(0, 0)};
  for (int32_t k = 2; k <= 11; ++k) thread.messages.push_back(message(k, 1));
  MemoryHost host;
  convert(host, buildThread(thread), "/T");
  std::vector<std::string> tree = {"Message tree", "------------", "", "0", "1 "};
  for (int32_t k = 2; k <= 10; ++k) tree.push_back(kTee + std::to_string(k) + " ");
  tree.push_back(kCorner + "11 ");
  std::string expected = headerLines("12");
  for (const std::string& line : tree) expected += line + "\r\n";
  expected += "\r\n\r\n";
  expected += messageBlock("#0", 0) + messageBlock("#1   10 Replies", 1);
  for (int32_t k = 2; k <= 11; ++k)
    expected += messageBlock("#" + std::to_string(k) + "   Reply to #1", k);
  EXPECT_EQ(host.file("THREAD.TXT"), expected);
}

TEST(ThreadConformance, RuleAsLongAsTheSubjectLineForTheLongestSubject) {
  Thread thread;
  thread.header = gardening();
  thread.header.subject = std::string(255, 's');
  for (int32_t k = 1; k <= 12; ++k) thread.messages.push_back(message(k, 0));
  MemoryHost host;
  std::string console = convert(host, buildThread(thread), "");
  EXPECT_NE(console.find("\r\nTotal messages: 12 \r\n"), std::string::npos) << console;
  std::string subjectLine = "Subject: " + std::string(255, 's') + "   Total messages: 12";
  ASSERT_EQ(subjectLine.size(), 285u);
  std::string start = "Gardening Forum   Section: Roses\r\n" + subjectLine + "\r\n" +
                      std::string(285, '=') + "\r\n\r\n" + messageBlock("#1", 1);
  EXPECT_EQ(host.file("THREAD.TXT").substr(0, start.size()), start);
}

// A record at offset 100 with header length 40 (the strings "Ann" and "X")
// and text length 25: its text is at 142 to 166, the next record at 167.
// `behind` is what the file holds from offset 167 on.
std::string recordAtHundred(int32_t number, const std::string& behind) {
  ByteBuilder out;
  Header header = gardening();
  header.itemType = 3;
  appendHeader(out, header);
  size_t preamble = 100 - 2 - out.size();
  out.i16(static_cast<int>(preamble)).zeros(preamble);
  ThreadMessage m;
  m.number = number;
  m.fromName = "Ann";
  m.toName = "X";
  m.text = "twenty-five bytes of text";
  appendThreadRecord(out, m);
  EXPECT_EQ(out.size(), 167u);
  out.raw(behind);
  return out.bytes();
}

std::string recordBlock(int32_t number) {
  return crlfLines({"#" + std::to_string(number), "From: Ann, ", "To:   X", "",
                    "twenty-five bytes of text", "", ""});
}

// Everything past the end of the file reads as zeros: number 0, parent 0,
// empty strings, text length 0 (one empty line).
const std::string kZeroRecordBlock =
    crlfLines({"#0", "From: , ", "To:   ", "", "", "", ""});

// Two bytes behind the last record are a record whose lengths cannot be
// sound: the file is named damaged there. A single byte is no record and
// not looked at.
const std::string kTwoBytesBehindDamaged =
    "**ERROR** THREAD.DAT is damaged at byte 167 (a record's lengths disagree); "
    "\r\nconverted as far as it could be read\r\n";

TEST(ThreadConformance, WalkEndsUnlessTwoBytesFollowTheRecord) {
  struct Case {
    const char* name;
    int32_t number;
    std::string behind;
    std::string count;
    std::string messages;
    std::string damage;
  };
  for (const Case& c :
       std::vector<Case>{{"length 167", 9, "", "1", recordBlock(9), ""},
                         {"length 168", 9, "\x41", "1", recordBlock(9), ""},
                         {"length 169", 9, std::string("\x05\x00", 2), "2",
                          kZeroRecordBlock + recordBlock(9), kTwoBytesBehindDamaged},
                         {"length 169 after a message 0", 0, std::string("\x05\x00", 2),
                          "1", recordBlock(0), kTwoBytesBehindDamaged}}) {
    MemoryHost host;
    std::string console = convert(host, recordAtHundred(c.number, c.behind), "/T");
    EXPECT_EQ(console, identification("Total messages: " + c.count + " ") + c.damage)
        << c.name;
    std::string tree =
        c.count == "2"
            ? crlfLines({"Message tree", "------------", "", "0", "9 ", "", ""})
            : "";
    EXPECT_EQ(host.file("THREAD.TXT"), headerLines(c.count) + tree + c.messages)
        << c.name;
  }
}

// The walk finds the text length through the header length, the document
// reads the fields one after another. The first record states a header
// length of 40, 4 more than its fields take: the walk reads the text's
// bytes 3 and 4 (4, 0) as the text length and finds the next record right
// behind the first one's 8 text bytes, while the document reads the text
// length 8 behind the flags and writes all 8 bytes (byte 4 a marker).
TEST(ThreadConformance, DocumentReadsTheFieldsInSequence) {
  ByteBuilder out;
  Header header = gardening();
  header.itemType = 3;
  appendHeader(out, header);
  out.i16(0);
  out.i16(40).i32(1).i32(0).zeros(8).u8(0);
  out.timestamp(stamp(0, 15, 10, 5, 3, 1996)).zeros(6);
  out.counted("").counted("").counted("").counted("").u8(0);
  out.i16(8).raw(std::string("ab\x04\x00wxyz", 8));
  appendThreadRecord(out, message(2, 1));
  MemoryHost host;
  std::string console = convert(host, out.bytes(), "");
  // A header length the strings do not fill names the file damaged.
  EXPECT_EQ(console, identification("Total messages: 2 ") +
                         "**ERROR** THREAD.DAT is damaged at byte 53 (a record's lengths "
                         "disagree); \r\nconverted as far as it could be read\r\n");
  EXPECT_EQ(host.file("THREAD.TXT"), headerLines("2") +
                                         crlfLines({"#1   1 Reply", "From: , ",
                                                    "To:   ", "", "ab\x04wxyz", "", ""}) +
                                         messageBlock("#2   Reply to #1", 2));
}

// A header length 3 short of the strings puts the walk's text length
// inside the last string: its bytes "ab" read as 25,185, which points past
// the file's end, so the walk ends after the first record and the second
// message is not found; the document reads the first record's fields one
// after another and writes its own text.
TEST(ThreadConformance, AHeaderLengthShortOfTheStringsEndsTheWalk) {
  ByteBuilder out;
  Header header = gardening();
  header.itemType = 3;
  appendHeader(out, header);
  out.i16(0);
  ThreadMessage first;
  first.number = 1;
  first.fromName = "Ann";
  first.toName = "All";
  first.toAddress = "ab";
  first.text = "Hi";
  first.headerLengthOverride = 36 + 3 + 3 + 2 - 3;
  appendThreadRecord(out, first);
  appendThreadRecord(out, message(2, 1));
  MemoryHost host;
  std::string console = convert(host, out.bytes(), "");
  // The file is named damaged, and /R would find the second message.
  EXPECT_EQ(console, identification("Total messages: 1 ") +
                         "**ERROR** THREAD.DAT is damaged at byte 53 (a record's lengths "
                         "disagree); \r\nconverted as far as it could be read, /R "
                         "recovers more\r\n");
  EXPECT_EQ(host.file("THREAD.TXT"),
            headerLines("1") +
                crlfLines({"#1", "From: Ann, ", "To:   All, ab", "", "Hi", "", ""}));
}

// The tree steps taken literally, entries and slots numbered from 1, for
// threads in which every reply has a higher number than the message it
// answers (or answers a message outside the thread).
struct ModelTree {
  std::vector<int32_t> slotNumber, slotParent, slotReplies, slotDepth;
  std::string drawing;
};

ModelTree modelTree(std::vector<std::pair<int32_t, int32_t>> links) {
  std::sort(links.begin(), links.end());
  const int n = static_cast<int>(links.size());
  std::vector<int32_t> number(n + 1), parent(n + 1), replies(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    number[i] = links[i - 1].first;
    parent[i] = links[i - 1].second;
  }
  auto find = [&](int32_t wanted) {
    for (int i = 1; i <= n; ++i) {
      if (number[i] == wanted) return i;
    }
    return 0;
  };
  for (int i = 1; i <= n; ++i) {
    if (parent[i] < number[1] || find(parent[i]) == 0) parent[i] = 0;
  }
  for (int i = 1; i <= n; ++i) {
    if (parent[i] != 0) ++replies[find(parent[i])];
  }
  ModelTree t;
  t.slotNumber.assign(n + 1, 0);
  t.slotParent.assign(n + 1, 0);
  t.slotReplies.assign(n + 1, 0);
  t.slotDepth.assign(n + 1, 0);
  std::vector<int32_t> open(n + 1, 0);
  std::vector<int32_t> pending = parent;
  int next = 1;
  int current = 1;
  auto fillSlot = [&](int slot, int entry, int32_t depth) {
    t.slotNumber[slot] = number[entry];
    t.slotParent[slot] = parent[entry];
    t.slotReplies[slot] = replies[entry];
    t.slotDepth[slot] = depth;
    open[slot] = replies[entry];
  };
  for (int b = 1; b <= n; ++b) {
    if (parent[b] != 0) continue;
    fillSlot(next, b, 0);
    ++next;
    current = next;
    if (replies[b] == 0) continue;
    while (next <= n && current > 1) {
      --current;
      int32_t lookedFor = t.slotNumber[current];
      if (open[current] <= 0) continue;
      for (int k = b + 1; k <= n; ++k) {
        if (pending[k] != lookedFor) continue;
        fillSlot(next, k, t.slotDepth[current] + 1);
        --open[current];
        pending[k] = 0;
        current = next;
        lookedFor = number[k];
        ++next;
        if (replies[k] == 0) break;
      }
    }
  }
  // Drawing.
  for (int k = 1; k <= n; ++k) open[k] = t.slotReplies[k];
  std::string& out = t.drawing;
  out = "Message tree\r\n------------\r\n\r\n" + std::to_string(t.slotNumber[1]) + "\r\n";
  int lastRoot = 1;
  std::string connector;
  for (int g = 2; g <= n; ++g) {
    std::string text = std::to_string(t.slotNumber[g]);
    int start = 2 * t.slotDepth[g] + 1;
    std::string line(text.size() + static_cast<size_t>(start), ' ');
    line.replace(static_cast<size_t>(start - 1), text.size(), text);
    if (start == 1) lastRoot = g;
    for (int h = lastRoot; h <= g - 1; ++h) {
      if (t.slotNumber[h] == t.slotParent[g]) {
        --open[h];
        connector = open[h] > 0 ? kTee : kCorner;
      }
      if (open[h] > 0 && start > 1) {
        line[static_cast<size_t>(2 * t.slotDepth[h])] = '\xB3';
      }
    }
    if (start > 2) line.replace(static_cast<size_t>(start - 3), 2, connector);
    out += line + "\r\n";
  }
  out += "\r\n\r\n";
  return t;
}

TEST(ThreadConformance, ModelTreeGivesTheWorkedExample) {
  ModelTree t = modelTree({{501, 0},
                           {502, 501},
                           {503, 501},
                           {504, 502},
                           {505, 504},
                           {506, 502},
                           {507, 480},
                           {508, 507}});
  EXPECT_EQ(t.drawing, crlfLines({"Message tree", "------------", "", "501",
                                  kTee + "502 ", kBar + " " + kTee + "504 ",
                                  kBar + " " + kBar + " " + kCorner + "505 ",
                                  kBar + " " + kCorner + "506 ", kCorner + "503 ", "507 ",
                                  kCorner + "508 ", "", ""}));
}

// Random threads of up to 40 messages: the drawing, and under /TO the order
// of the messages with their reply counts, as the model gives them.
TEST(ThreadConformance, TreeAndTreeOrderAgreeWithTheModel) {
  std::mt19937 random(77);
  int roundsWithBars = 0;
  for (int round = 0; round < 150; ++round) {
    int count = 2 + static_cast<int>(random() % 39u);
    std::set<int32_t> used;
    std::vector<int32_t> numbers;
    while (static_cast<int>(numbers.size()) < count) {
      int32_t k = static_cast<int32_t>(random() % 300) - 60;
      if (used.insert(k).second) numbers.push_back(k);
    }
    std::vector<int32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int32_t, int32_t>> links;
    Thread thread;
    thread.header = gardening();
    for (int32_t k : numbers) {
      int32_t parent = 0;
      auto below = std::lower_bound(sorted.begin(), sorted.end(), k) - sorted.begin();
      auto pick = static_cast<unsigned>(random() % 10);
      if (pick < 6 && below > 0) {
        // Prefer a recent message, so that the trees grow deep.
        auto span = static_cast<unsigned>(std::min<std::ptrdiff_t>(below, 4));
        parent = sorted[static_cast<size_t>(below - 1) - random() % span];
        if (parent == 0) parent = 1000;  // 0 is no link; 1000 is outside
      } else if (pick < 8) {
        parent = 1000 + static_cast<int32_t>(random() % 50);
      }
      links.emplace_back(k, parent);
      thread.messages.push_back(message(k, parent));
    }
    ModelTree model = modelTree(links);
    if (model.drawing.find('\xB3') != std::string::npos) ++roundsWithBars;
    std::string expectedOrder;
    for (int s = 1; s <= count; ++s) {
      expectedOrder += std::to_string(model.slotNumber[s]) + ":" +
                       std::to_string(model.slotReplies[s]) + " ";
    }
    MemoryHost host;
    convert(host, buildThread(thread), "/TO");
    std::string document = host.file("THREAD.TXT");
    std::string head = headerLines(std::to_string(count));
    ASSERT_EQ(document.substr(head.size(), model.drawing.size()), model.drawing)
        << "round " << round;
    // The header lines of the messages in the order written, with their
    // reply counts.
    std::string order;
    size_t at = 0;
    while ((at = document.find("\r\n#", at)) != std::string::npos) {
      size_t end = document.find("\r\n", at + 2);
      std::string line = document.substr(at + 3, end - at - 3);
      std::string numberText = line.substr(0, line.find(' '));
      int replies = 0;
      if (line.ends_with(" Reply") || line.ends_with(" Replies")) {
        replies = std::stoi(line.substr(line.rfind("  ") + 2));
      }
      order += numberText + ":" + std::to_string(replies) + " ";
      at = end;
    }
    EXPECT_EQ(order, expectedOrder) << "round " << round;
  }
  // The threads are deep enough to need vertical bars.
  EXPECT_GT(roundsWithBars, 30);
}

// The record walk taken literally over the file's bytes, missing bytes
// reading as zeros; for each distinct message (in number order) the header
// line's "#" part and the From line that reading its record gives.
std::vector<std::string> modelWalk(const std::string& bytes, int64_t start) {
  reference::ModelBytes file{bytes};
  std::map<int32_t, int64_t> firstRecord;
  for (const reference::ModelEntry& entry :
       reference::modelThreadWalk(bytes, start).entries) {
    firstRecord.emplace(entry.number, entry.position);
  }
  std::vector<std::string> shown;
  for (const auto& [number, p] : firstRecord) {
    int64_t at = p + 31;
    std::string fromName = file.counted(at);
    std::string fromAddress = file.counted(at);
    shown.push_back("#" + std::to_string(number) + " / From: " + fromName + ", " +
                    fromAddress);
  }
  return shown;
}

// A 16-bit or 32-bit value none of whose bytes is 10, 13 or "#", and whose
// top byte is below 128, so that no length read anywhere is negative and
// the document's own line ends and "#" stand out.
int32_t plainValue(std::mt19937& random, int32_t below) {
  while (true) {
    auto v = static_cast<int32_t>(random() % static_cast<unsigned>(below));
    bool plain = true;
    for (int shift = 0; shift < 32; shift += 8) {
      int byte = (v >> shift) & 0xFF;
      if (byte == 10 || byte == 13 || byte == '#') plain = false;
    }
    if (plain) return v;
  }
}

TEST(ThreadConformance, RecordWalkAgreesWithTheModel) {
  std::mt19937 random(5150);
  for (int round = 0; round < 300; ++round) {
    ByteBuilder out;
    Header header = gardening();
    header.itemType = 3;
    appendHeader(out, header);
    int64_t start = static_cast<int64_t>(out.size());
    int preamble = plainValue(random, 12);
    out.i16(preamble).raw(std::string(static_cast<size_t>(preamble), 'p'));
    int records = static_cast<int>(random() % 12);
    for (int r = 0; r < records; ++r) {
      ThreadMessage m;
      m.number = plainValue(random, 9);
      m.parent = plainValue(random, 9);
      m.posted = stamp(1, 2, 3, 4, 5, 1990);
      m.fromName = "F" + std::string(random() % 4, 'n');
      m.fromAddress = std::string(random() % 3, 'a');
      m.toName = "T";
      m.text = std::string(static_cast<size_t>(plainValue(random, 30)), 't');
      // Most records state the right header length; some a wrong one.
      if (random() % 4 == 0) {
        m.headerLengthOverride = static_cast<int16_t>(plainValue(random, 70));
      }
      appendThreadRecord(out, m);
    }
    std::string bytes = out.bytes();
    if (random() % 3 == 0) {
      bytes.resize(static_cast<size_t>(start) +
                   random() % (bytes.size() - static_cast<size_t>(start) + 1));
    }
    std::vector<std::string> expected = modelWalk(bytes, start);
    MemoryHost host;
    std::string console = convert(host, bytes, "");
    ASSERT_NE(
        console.find("Total messages: " + std::to_string(expected.size()) + " \r\n"),
        std::string::npos)
        << "round " << round << console;
    std::string document = host.file("THREAD.TXT");
    std::vector<std::string> shown;
    size_t at = 0;
    while ((at = document.find("\r\n#", at)) != std::string::npos) {
      size_t end = document.find("\r\n", at + 2);
      std::string line = document.substr(at + 2, end - at - 2);
      size_t fromEnd = document.find("\r\n", end + 2);
      shown.push_back(line.substr(0, line.find(' ')) + " / " +
                      document.substr(end + 2, fromEnd - end - 2));
      at = end;
    }
    EXPECT_EQ(shown, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace kestron::testing
