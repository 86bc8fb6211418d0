// Writes the seed corpora and dictionaries of the fuzz targets into a
// directory given on the command line: DIR/<target> holds the seeds of one
// target (store files of every item type behind the option bytes of
// fuzz_input.h for the whole conversion; command tails; thread data and
// record descriptions; reply links; bodies; index contents; names), and
// DIR/<target>.dict its tokens. The seeds are made from readable builder
// calls, so no binary file is kept anywhere.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "store_builder.h"

namespace {

namespace fs = std::filesystem;
namespace fz = kestron::fuzzing;
using namespace kestron::testing;

// Builds fuzz inputs in memory as named byte strings and writes each to a file of that name. Small
// builder functions make whole store files, both sound and damaged; one function per target then
// puts the leading bytes its target reads first (options, mode, width or plan) in front of such
// content and returns a list of seeds. main collects the lists, gives each to writeSeeds with its
// target's directory, and then writes the token dictionaries. The functions share only constants,
// so a changed builder changes the seeds of every target that calls it.
struct Seed {
  std::string name;
  std::string bytes;
};

// A body that touches every path of the filler and the markup codes.
std::string richBody() {
  // The conversion, store, line_filler and text_model seeds all carry this text, so an edit here
  // changes all four corpora. It mixes LF with CRLF, has TABs both at a line start and between
  // words, and holds the codes in lower and upper case.
  return "Dear reader,\n\tthis sentence is long enough to wrap at thirty-two "
         "columns.\n\nSupercalifragilisticexpialidocious-and-more-text is "
         "long\none two\tthree\tfour\tfive\n"
         "Line one@b\nLine two; see @bold: 3 @@ 5 each.\r\nx@bz  @B @L end";
}

Header header(const std::string& subject) {
  Header h;
  h.subject = subject;
  h.sectionName = "Roses";
  h.forumName = "Gardening";
  h.fourth = "fourth";
  return h;
}

// Fills all six recipient lists, and leaves the address of Cy Dee empty so that a name without an
// address occurs beside complete ones. The item's own subject differs from the one in the header,
// which shows in any output which of the two was taken. The part without text lies between two
// parts with text.
std::string email() {
  Email m;
  m.header = header("Mail header subject");
  m.subject = "Quarterly figures";
  m.senderName = "Ann Lee";
  m.senderAddress = "A100";
  m.to = {{"Bob Roe", "B200"}, {"Cy Dee", ""}};
  m.furtherTo = {{"Dan Eve", "D400"}};
  m.cc = {{"Eve Fox", "E500"}};
  m.bc = {{"Gus Ham", "G700"}};
  m.furtherCc = {{"Ida Jay", "I900"}};
  m.furtherBc = {{"Kim Lou", "K110"}};
  m.parts = {{0, richBody(), {}},
             {3, "", 1234},
             {5, "Second text part\n@lwith a switch to eighty columns.", {}}};
  return buildEmail(m);
}

// A body of more than one chunk, with an "@" code across the seam.
std::string longEmail() {
  Email m;
  m.header = header("Long");
  m.subject = "Long body";
  m.senderName = "Ann Lee";
  std::string body;
  while (body.size() < 32760) body += "word after word, line after line.\n";
  // The loop adds 34 bytes at a time and stops at 32,776, so this resize always cuts and never
  // pads with NUL bytes. The tail then puts "@@" at offsets 32,765 and 32,766, "x" at 32,767 and
  // "@l" from 32,768 on. Changing the filler sentence is harmless as long as the loop still ends
  // at 32,765 bytes or more.
  body.resize(32765);
  body += "@@x@l tail of the second chunk";
  m.parts = {{0, body, {}}};
  return buildEmail(m);
}

// The subject holds a semicolon, the same character that separates the fields of an index line, so
// index runs over this message meet a separator inside a field.
std::string forumMessage() {
  ForumMessage m;
  m.header = header("Forum header");
  m.subject = "Pruning; when?";
  m.senderName = "Ann Lee";
  m.senderAddress = "A100";
  m.to = {{"All", ""}};
  m.messageNumber = 502;
  m.parentNumber = 501;
  m.sectionName = "Roses";
  m.flags = 4;
  m.forumName = "Gardening";
  m.text = richBody();
  return buildForumMessage(m);
}

std::string displayArticle() {
  DisplayArticle a;
  a.header = header("Article");
  a.text =
      "@lThis article has long lines that go past sixty-five columns "
      "easily, yes indeed. Price: 3 @@ 5 each, or 7 @@ 10 for the lot.";
  return buildDisplayArticle(a);
}

std::string ensStory() {
  EnsStory s;
  s.header = header("Wire story");
  s.firstString = "Business";
  s.secondString = "Markets close higher";
  s.text = richBody();
  return buildEnsStory(s);
}

ThreadMessage message(int32_t number, int32_t parent, std::string text) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  m.fromName = "Ann Lee";
  m.fromAddress = "A100";
  m.toName = "All";
  m.text = std::move(text);
  return m;
}

std::string thread(std::vector<ThreadMessage> messages, std::string preamble = "") {
  Thread t;
  t.header = header("Pruning");
  t.preamble = std::move(preamble);
  t.messages = std::move(messages);
  return buildThread(t);
}

// 501..508 with two roots (507 answers 480, which is not in the thread).
std::string workedThread() {
  // workedMessages repeats these pairs for the targets that read bare thread data; change both
  // tables together if the two are to stay the same thread.
  const int pairs[8][2] = {{501, 0},   {502, 501}, {503, 501}, {504, 502},
                           {505, 504}, {506, 502}, {507, 480}, {508, 507}};
  std::vector<ThreadMessage> messages;
  for (const auto& [number, parent] : pairs) {
    messages.push_back(message(number, parent, "Message text.\tTabbed."));
  }
  // Index 1 is message 502, which has replies of its own (504 and 506), so the flagged message
  // sits inside the tree and not at a leaf.
  messages[1].flags = 4;
  return thread(messages, "preamble bytes");
}

std::string duplicateThread() {
  // Number 5 occurs twice with different parents, 0 and 3, and 3 is not in the thread. The numbers
  // are also out of order, and 11 answers the higher number 12, so neither file order nor number
  // order alone puts each parent before its replies.
  return thread({message(12, 0, "twelve"), message(5, 0, "first five"),
                 message(5, 3, "second five"), message(10, 5, "ten"),
                 message(11, 12, "eleven")});
}

std::string cycleThread() {
  // Message 7 is a cycle of length one, and 10 and 11 answer each other. Following parents from
  // any of these three never reaches a root; only 12 has parent 0.
  return thread({message(7, 7, "answers itself"), message(10, 11, "ten"),
                 message(11, 10, "eleven"), message(12, 0, "root")});
}

std::string replyBelowParent() {
  // One chain, 20 - 30 - 15 - 16. In number order 15 and 16 come before the root they hang from,
  // so a single pass by rising number meets them before their ancestors.
  return thread({message(20, 0, "root"), message(30, 20, "reply"),
                 message(15, 30, "reply numbered below its parent"),
                 message(16, 15, "and its reply")});
}

std::string damagedThread() {
  ThreadMessage wrongHeader = message(3, 1, "header length too short");
  wrongHeader.headerLengthOverride = 20;
  ThreadMessage negativeText = message(4, 1, "negative text length");
  negativeText.textLengthOverride = -40;
  std::string bytes =
      thread({message(1, 0, "fine"), message(2, 1, "fine too"), wrongHeader, negativeText,
              message(5, 1, "cut short in the middle")});
  bytes.resize(bytes.size() - 10);
  return bytes;
}

std::string emptyThread() { return thread({}, "only a preamble"); }

// More distinct messages than a thread may hold, in records of 12 bytes:
// the header length reaches only past the two numbers, and no text.
std::string overfullThread() {
  // The file is put together by hand here, so the item type and the empty preamble (a 16-bit
  // length of 0) must be written explicitly. 3,001 records of 12 bytes take 36,012 bytes, which
  // with this short header stays below kLargestStore.
  ByteBuilder out;
  Header h = header("Too many");
  h.itemType = 3;
  appendHeader(out, h);
  out.i16(0);
  for (int number = 1; number <= 3001; ++number) {
    // Halving the number gives a binary tree: 1 has parent 0, 2 and 3 answer 1, 4 and 5 answer 2.
    // Every parent comes earlier in the file, and the depth stays small, at most 11 replies below
    // the root for 3,001.
    out.i16(10).i32(number).i32(number / 2).i16(0);
  }
  return out.bytes();
}

// Names and subjects of the longest counted length.
std::string longNamesEmail() {
  Email m;
  // Each field is filled with a letter of its own, upper case for the header and lower case for
  // the item, so that a field that ends up in the wrong place can be recognised in the output.
  m.header = header(std::string(255, 'S'));
  m.header.forumName = std::string(200, 'F');
  m.header.sectionName = std::string(120, 'R');
  m.subject = std::string(255, 's');
  m.senderName = std::string(255, 'n');
  m.senderAddress = std::string(255, 'a');
  m.to = {{std::string(255, 't'), std::string(255, 'u')}};
  m.parts = {{0, "short", {}}};
  return buildEmail(m);
}

// A stated text length beyond two chunks, with only a few bytes present.
std::string hugeLengthStory() {
  EnsStory s;
  s.header = header("Huge");
  s.firstString = "One";
  s.secondString = "Two";
  s.text = "the file ends long before the stated length";
  s.textLengthOverride = 70000;
  return buildEnsStory(s);
}

std::string withOptions(const fz::FuzzOptions& options, const std::string& store) {
  return fz::encodeOptions(options) + store;
}

constexpr uint8_t kWidth32 = 2;     // /C32
constexpr uint8_t kWidth65 = 35;    // /C65
constexpr uint8_t kWidth132 = 102;  // /C132
constexpr uint8_t kWidth0 = 1;      // /C0
constexpr uint8_t kOddWidth = 108;  // /C133
constexpr uint8_t kTab31 = 32;      // /B31
constexpr uint8_t kTab0 = 1;        // /B0
constexpr uint8_t kOddTab = 138;    // /B32767
constexpr uint8_t kQuiet = 124;     // /Q in place of a width

std::vector<Seed> conversionSeeds() {
  const uint8_t index = fz::kIndex | fz::kOldIndex;
  const uint8_t tree = fz::kTree | fz::kDates;
  const uint8_t treeOrder = fz::kTreeOrder | fz::kDates;
  return {
      {"email", withOptions({fz::kDates, 0, 0, 0xFF, 0, 0}, email())},
      {"email_c32_b31", withOptions({0, kWidth32, kTab31}, email())},
      {"email_c0", withOptions({0, kWidth0, kTab0}, email())},
      {"email_index",
       withOptions({index, 0, 0, 0xFF, fz::names(fz::kNamedOutput, fz::kIndexLst, 0), 5},
                   email())},
      {"email_long_c0", withOptions({0, kWidth0}, longEmail())},
      {"forum_private",
       withOptions({fz::kDates | fz::kAsk, kWidth65, 0, 0xF7}, forumMessage())},
      {"forum_ask_redo", withOptions({fz::kAsk, 0, 0, 0x17}, forumMessage())},
      {"forum_index_only",
       withOptions({fz::kIndex | fz::kIndexOnly, 0, 0, 0xFF,
                    fz::names(fz::kDerivedOutput, fz::kLowerIndex, fz::kLowerCase)},
                   forumMessage())},
      {"article", withOptions({}, displayArticle())},
      {"article_c0_b0", withOptions({0, kWidth0, kOddTab}, displayArticle())},
      {"ens", withOptions({fz::kDates, kWidth132}, ensStory())},
      {"ens_index", withOptions({index, 0, 0, 0xFF,
                                 fz::names(fz::kAscPattern, fz::kIndexLst, 0), 0x50},
                                ensStory())},
      {"thread_worked_t", withOptions({tree}, workedThread())},
      {"thread_worked_t_utf8",
       withOptions({tree | index, 0, static_cast<uint8_t>(fz::kUtf8Tabs + kTab31)},
                   workedThread())},
      {"thread_worked_to", withOptions({treeOrder, kWidth32}, workedThread())},
      {"thread_worked_index",
       withOptions({index | fz::kTreeOrder, 0, 0, 0xFF,
                    fz::names(fz::kFolderPattern, fz::kIndexLst, 0), 0x85},
                   workedThread())},
      {"thread_worked_x",
       withOptions({fz::kIndex | fz::kIndexOnly | fz::kWildcard}, workedThread())},
      {"thread_duplicates_to", withOptions({treeOrder}, duplicateThread())},
      {"thread_cycle_t", withOptions({tree}, cycleThread())},
      {"thread_cycle_to", withOptions({treeOrder}, cycleThread())},
      {"thread_below_to", withOptions({treeOrder}, replyBelowParent())},
      {"thread_damaged_to",
       withOptions({treeOrder, kOddWidth, 0, 0xFF,
                    fz::names(fz::kDerivedOutput, fz::kIndexLst,
                              fz::kEarlyBadWidth | fz::kOptionsFirst)},
                   damagedThread())},
      {"thread_empty_t", withOptions({tree}, emptyThread())},
      {"thread_overfull_x", withOptions({fz::kIndex | fz::kIndexOnly}, overfullThread())},
      {"email_long_names",
       withOptions({fz::kDates | fz::kIndex | fz::kWildcard, 123}, longNamesEmail())},
      {"ens_huge_length", withOptions({0, kWidth32}, hugeLengthStory())},
      {"ens_huge_length_c0", withOptions({0, kWidth0}, hugeLengthStory())},
      {"refused_type", withOptions({}, std::string("VIS\0\0\0\0\0\0\x04", 10))},
      {"refused_short", withOptions({}, "VIS")},
      {"refused_names", withOptions({fz::kIndex, 0, 0, 0xFF,
                                     fz::names(fz::kOutputIsInput, fz::kIndexLst, 0)},
                                    email())},
      {"refused_index_input",
       withOptions(
           {fz::kIndex, 0, 0, 0xFF, fz::names(fz::kDerivedOutput, fz::kIndexIsInput, 0)},
           email())},
      {"empty_input", withOptions({}, "")},
      {"thread_standard_output",
       withOptions({tree | index | fz::kWildcard, 0, 0, 0xFF,
                    fz::names(fz::kStandardOutput, fz::kIndexLst, 0)},
                   workedThread())},
      {"forum_quiet_ask_all",
       withOptions({fz::kAsk | fz::kWildcard, kQuiet, 0, 0xF2}, forumMessage())},
  };
}

// `width` is the raw 16-bit value, written low byte first, and not the width itself: the fuzzer
// takes 1 + raw % 140, so 31 gives 32 and 131 gives 132. The tab byte is used as it stands, as a
// signed value.
std::string fillerSeed(int width, int tabWidth, const std::string& body) {
  std::string seed;
  seed += static_cast<char>(width & 0xFF);
  seed += static_cast<char>((width >> 8) & 0xFF);
  seed += static_cast<char>(tabWidth);
  return seed + body;
}

std::vector<Seed> fillerSeeds() {
  // The width byte pair holds width - 1 for the plain widths.
  const std::string withMarkers =
      std::string("Price: 3 @\0 5 each, or 7 @\0", 28) + " 10 for the whole lot of them.";
  return {
      {"rich_32", fillerSeed(31, 5, richBody())},
      {"rich_65_b64", fillerSeed(64, 64, richBody())},
      {"rich_132", fillerSeed(131, 8, richBody())},
      {"markers_32", fillerSeed(31, 5, withMarkers)},
      {"tab_word_32", fillerSeed(31, 5, "\t" + std::string(27, 'w'))},
      {"bad_tab_80", fillerSeed(79, 0, "a\tb\tc\td\te")},
      {"empty", fillerSeed(31, 5, "")},
  };
}

// The thread data alone, as the scan's reader meets it: the preamble, then
// the records.
std::string threadData(const std::vector<ThreadMessage>& messages,
                       std::string_view preamble = "") {
  // The first two bytes are the preamble length. The negative_preamble seed relies on this: it
  // drops them with substr(2) and puts 0xFF 0xFF, -1 as a signed 16-bit value, in their place.
  ByteBuilder out;
  out.i16(static_cast<int>(preamble.size())).raw(preamble);
  for (const ThreadMessage& m : messages) appendThreadRecord(out, m);
  return out.bytes();
}

std::vector<ThreadMessage> workedMessages() {
  const int pairs[8][2] = {{501, 0},   {502, 501}, {503, 501}, {504, 502},
                           {505, 504}, {506, 502}, {507, 480}, {508, 507}};
  std::vector<ThreadMessage> messages;
  for (const auto& [number, parent] : pairs) {
    messages.push_back(message(number, parent, "Message text."));
  }
  return messages;
}

// A 12-byte record repeated by the option bytes into a thread of `copies`
// x 16 more messages with consecutive numbers.
std::string repeatedRecordThread() {
  ByteBuilder out;
  Header h = header("Repeated");
  h.itemType = 3;
  appendHeader(out, h);
  // The repeated record must be the last 12 bytes of the file, with its number at offset 2, just
  // behind the 16-bit length, because that is where storeFile raises the value. Only the number is
  // raised; the parent stays 0, so every copy is another root.
  out.i16(0).i16(10).i32(1).i32(0).i16(0);
  return out.bytes();
}

std::vector<Seed> moreConversionSeeds() {
  fz::FuzzOptions tooMany{fz::kTreeOrder};
  tooMany.copies = 188;  // 3,008 copies: more messages than a thread holds
  tooMany.block = 12;
  fz::FuzzOptions many{fz::kTree | fz::kDates};
  many.copies = 4;  // 64 copies
  many.block = 12;
  fz::FuzzOptions indexOnly{fz::kIndex | fz::kIndexOnly};
  indexOnly.copies = 120;  // 1,920 copies: a four-digit count in the index
  indexOnly.block = 12;
  // The worked thread with a stretch of zeros over a record, and with bytes
  // cut out across two records, read with recovery.
  std::string zeroed = workedThread();
  std::fill_n(zeroed.begin() + static_cast<std::ptrdiff_t>(zeroed.size() / 2), 48, '\0');
  std::string cut = workedThread();
  cut.erase(cut.size() / 3, 40);
  fz::FuzzOptions recover{fz::kTree | fz::kDates};
  recover.extra = fz::kRecover;
  fz::FuzzOptions recoverTreeOrder{fz::kTreeOrder | fz::kIndex};
  recoverTreeOrder.extra = fz::kRecover;
  return {{"thread_repeated_too_many", withOptions(tooMany, repeatedRecordThread())},
          {"thread_repeated_64_t", withOptions(many, repeatedRecordThread())},
          {"thread_repeated_x", withOptions(indexOnly, repeatedRecordThread())},
          {"thread_zeroed_r", withOptions(recover, zeroed)},
          {"thread_cut_r_to", withOptions(recoverTreeOrder, cut)},
          {"thread_zeroed_plain", withOptions({fz::kTree}, zeroed)}};
}

// These are plain command tails without option bytes. Two of them count arguments: "sixteen" has
// 16 names, and "help_after_fifteen" puts /? in the sixteenth place.
std::vector<Seed> commandLineSeeds() {
  return {
      {"full", "IN.DAT OUT.TXT /C72 /B8 /D /TO /A /X /LINDEX.LST"},
      {"lower", "in.dat /c0 /b99 /t /lidx.lst"},
      {"help", "IN.DAT /?"},
      {"empty", ""},
      {"blanks", "   IN.DAT    /D   "},
      {"values", "X /C&H40 /B1E1 /C65.5 /B-2 /C&O100 /C.5 /C1D2 /C&77"},
      {"odd_values", "X /C99999 /B-32768 /C+64 /B /C- /C1E /C132.5"},
      {"sixteen", "A B C D E F G H I J K L M N O P"},
      {"help_after_fifteen", "A B C D E F G H I J K L M N O /?"},
      {"utf8", "IN.DAT /U /C20"},
      {"version", "IN.DAT /C20 --version /?"},
      {"long_help", "--help --version"},
  };
}

std::vector<Seed> storeSeeds() {
  // Mode 0: a length byte, the reader operations, then the file.
  const std::string ops = std::string(
      "\x00\x03\x01\x02\x03\x04\x05\x05\x06"
      "\x07\x40\x86\x10\x01\x85\xff\x7f",
      17);
  std::vector<Seed> seeds = {
      {"reader_email",
       std::string(1, '\0') + static_cast<char>(ops.size()) + ops + email()},
      {"reader_short",
       std::string(1, '\0') + static_cast<char>(ops.size()) + ops + "VIS"},
      {"header_email", "\x01" + email()},
      {"header_thread", "\x01" + thread(workedMessages())},
      {"header_bad_type",
       "\x01" + std::string("VIS\0\0\0\0\0\0\x04", 10) + std::string(30, '\0')},
  };
  // Mode 2, then a choice byte: the writer of choice % 5 with the options of
  // the other bits (dates, index-only, width, tree).
  const std::pair<const char*, std::string> items[] = {
      {"email", email()},
      {"forum", forumMessage()},
      {"article", displayArticle()},
      {"ens", ensStory()},
      {"thread", thread(workedMessages())}};
  for (int type = 0; type < 5; ++type) {
    for (int options : {0, 8, 0x18, 0x28, 0x30, 0xC8}) {
      seeds.push_back(
          {std::string("document_") + items[type].first + "_" + std::to_string(options),
           std::string{'\x02', static_cast<char>(type + options)} + items[type].second});
    }
  }
  return seeds;
}

std::vector<Seed> threadTableSeeds() {
  std::vector<ThreadMessage> damaged = {message(1, 0, "fine"), message(2, 1, "fine too")};
  damaged.push_back(message(3, 1, "short header"));
  damaged.back().headerLengthOverride = 20;
  damaged.push_back(message(4, 1, "negative text"));
  damaged.back().textLengthOverride = -40;
  std::vector<ThreadMessage> duplicates = {message(12, 0, "a"), message(5, 0, "b"),
                                           message(5, 3, "c"), message(10, 5, "d"),
                                           message(11, 12, "e")};
  // Mode 1: a preamble byte, then per record delta, parent choice, lengths
  // and repeat; three long runs pass 3,000 messages.
  std::string described = "\x01\x02";
  described += std::string("\x01\x90\x00\x00\x01\x05\x03\x00\xff\x00\x80\x00", 12);
  std::string tooMany = "\x01\x00";
  for (int run = 0; run < 3; ++run) tooMany += std::string("\x01\x00\x00\xff", 4);
  return {
      {"worked", "\x00" + threadData(workedMessages(), "preamble")},
      {"damaged", "\x00" + threadData(damaged)},
      {"duplicates", "\x00" + threadData(duplicates)},
      {"negative_preamble",
       std::string("\x00\xff\xff", 3) + threadData(duplicates).substr(2)},
      {"described", described},
      {"described_too_many", tooMany},
  };
}

std::vector<Seed> messageTreeSeeds() {
  // Count, spread, then one parent choice per message: below 16 a root,
  // below 24 a self-reply, below 32 a parent outside, else the message at
  // distance choice - 144 (143 answers the one before).
  std::string chain = std::string("\xc8\x00", 2) + std::string(200, '\x8f');
  std::string bushy = "\x40\x00";
  for (int i = 0; i < 64; ++i) bushy += static_cast<char>(i % 5 == 0 ? 0 : 140 + i % 4);
  std::string backwards = "\x30\x60";
  for (int i = 0; i < 48; ++i)
    backwards += static_cast<char>(i % 7 == 0 ? 0 : 145 + i % 3);
  std::string cycles = "\x20\xd0";
  for (int i = 0; i < 32; ++i) cycles += static_cast<char>(i % 3 == 0 ? 20 : 150 - i % 9);
  std::string large = std::string("\xfa\xff\x0a\x00", 4);  // 3,000 roots
  return {{"chain", chain},
          {"bushy", bushy},
          {"backwards", backwards},
          {"cycles", cycles},
          {"large", large}};
}

std::vector<Seed> textModelSeeds() {
  // Type and width choice, tab choice, pad choice, then the body.
  std::vector<Seed> seeds;
  for (int choice : {0x04, 0x79, 0xfd, 0x02, 0x80, 0x01}) {
    seeds.push_back(
        {"rich_" + std::to_string(choice),
         std::string{static_cast<char>(choice), '\x03', '\x00'} + richBody()});
  }
  for (int pad : {0xf0, 0xf4, 0xfb, 0xff}) {
    seeds.push_back({"seam_" + std::to_string(pad),
                     std::string{'\x84', '\x03', static_cast<char>(pad)} +
                         "@@x@l @b\n tail of the second chunk"});
  }
  return seeds;
}

std::vector<Seed> indexSeeds() {
  // The old length goes in as two bytes, low byte first. The fuzzer reduces it modulo 600, so old
  // content must stay below 600 bytes to be used whole; the longest here has 222.
  auto seed = [](uint8_t plan, const std::string& old, const std::string& texts) {
    std::string bytes(1, static_cast<char>(plan));
    bytes += static_cast<char>(old.size() & 0xFF);
    bytes += static_cast<char>(old.size() >> 8);
    return bytes + old + texts;
  };
  const std::string lines =
      "OLD.DAT;E-mail message;Sec;Forum;Hello;   1\r\n"
      "OLD2.DAT;Forum thread;Forum;Sec;Subject;  12\r\n";
  const std::string texts = "\x06IN.DAT\x03Sec\x05Forum\x07Subject\x0c\x00";
  // In `plan` the low two bits are the number of records, 4 adds a thread count and 0x80 leaves
  // the file out: 7 is three records with counts, 0x81 one record into a missing file. In mark_far
  // 130 bytes follow the mark, which puts it outside the last 128 bytes that the fuzzer hands to
  // appendStart.
  return {
      {"mark_at_end", seed(1, lines + "\x1a", texts)},
      {"mark_far", seed(1, lines + "\x1a" + std::string(130, 'a'), texts)},
      {"mark_in_line", seed(2, "A;\x1a;b\r\n", texts + texts)},
      {"thread_lines", seed(7, lines, texts + texts + texts)},
      {"no_records", seed(0, lines + "\x1a", "")},
      {"missing", seed(0x81, "", texts)},
  };
}

std::vector<Seed> namesSeeds() {
  // The first line of each seed holds the wildcards and the lines after it hold plain names, among
  // them pairs that differ only in case or in the folder before them.
  return {
      {"dat", "*.DAT\nA.DAT\nb.dat\n.HIDDEN.DAT\nNOTES.TXT\nSUB\\C.DAT"},
      {"sub", "SUB/*\nSUB/X\nSUB/DEEP/Y\nsub/z\nZ"},
      {"questions", "?*?\nab\nAB\na\nabc"},
      {"stars", "**a*b*\nab\naab\nba\nAxB"},
      {"case", "*\nJ\nj\nb.dat\nB.DAT"},
  };
}

// libFuzzer dictionaries: name="bytes", with \xNN for other bytes.
std::string dictionary(const std::vector<std::string>& tokens) {
  std::string out;
  int k = 0;
  for (const std::string& token : tokens) {
    out += "t" + std::to_string(k++) + "=\"";
    // The bytes are read as unsigned because a negative char would be widened to int and print as
    // ffffffff instead of ff. Quotes and backslashes are written in hex as well, since they have a
    // meaning inside a quoted entry: OUT\* comes out as OUT\x5c*.
    for (unsigned char c : token) {
      if (c >= 32 && c < 127 && c != '"' && c != '\\') {
        out += static_cast<char>(c);
      } else {
        char hex[5];
        // The buffer holds exactly the four characters of one escape and the terminator.
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
      }
    }
    out += "\"\n";
  }
  return out;
}

const std::vector<std::string> kStoreTokens = {"VIS",
                                               "@b",
                                               "@l",
                                               "@@",
                                               "@B",
                                               "\n",
                                               "\r\n",
                                               "\t",
                                               "\x1a",
                                               "\x04",
                                               std::string("\xff\x7f", 2),
                                               std::string("\x00\x80", 2),
                                               std::string("\xff\xff\xff\x7f", 4),
                                               std::string("\xff\xff\xff\xff", 4),
                                               std::string("\xff\x7f\x00\x00", 4),
                                               std::string("\xfe\xff\x00\x00", 4),
                                               std::string("\x0a\x00", 2),
                                               std::string("\xb8\x0b", 2)};

// The inputs of the mail target (mail_fuzzer.cc): kind, flags, width and
// tab choices, then the item's fields, a string behind its length byte, a
// text behind its 16-bit length.
class MailInput {
 public:
  MailInput(int kind, int flags, int width, int tab) {
    bytes_ = {static_cast<char>(kind), static_cast<char>(flags), static_cast<char>(width),
              static_cast<char>(tab)};
  }
  MailInput& byte(int value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  MailInput& string(const std::string& text) {
    return byte(static_cast<int>(text.size())), bytes_.append(text), *this;
  }
  MailInput& text(const std::string& text) {
    byte(static_cast<int>(text.size() & 255)).byte(static_cast<int>(text.size() >> 8));
    bytes_.append(text);
    return *this;
  }
  std::string bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Texts that touch every rule of the mail bodies.
std::string mailBody() {
  return richBody() + "\nFrom the start\n>From quoted\nFrom " + std::string(70, 'f') +
         "\n-- \nSig\r\ntext  \r\n" + std::string(40, ' ') + "x\n\t" +
         std::string(70, 'w') + "\n@l" + std::string(90, 'v') + " " +
         std::string(60, 'x') + " " + std::string(1, '\0') + "yy\n--@l" +
         std::string(90, 'z') + "\n" + std::string(400, 'q') + "\n";
}

std::vector<Seed> mailSeeds() {
  std::vector<Seed> seeds;
  const std::string body = mailBody();
  const uint8_t widths[] = {255, 0, 32, 80, 132};
  int n = 0;
  auto add = [&](MailInput input) {
    seeds.push_back({"mail_" + std::to_string(n++), input.bytes()});
  };
  for (uint8_t width : widths) {
    for (int flags : {0, 1, 3, 4}) {
      const uint8_t tab = static_cast<uint8_t>(n % 3);
      add(MailInput(0, flags, width, tab)
              .string("Mail header")
              .string("Gardening")
              .string("Roses")
              .string("M\x81ller's =?x?= subject")
              .string("Ann Lee")
              .string("76543,210")
              .byte(2)
              .string("All")
              .string("")
              .string("Bob")
              .string("bob@example.com")
              .byte(1)
              .string("Lee, Ann")
              .string("=?utf-8?q?a=40b?=@c.d")
              .byte(0)
              .byte(3)
              .byte(1)
              .text(body)
              .byte(0)
              .text("skipped")
              .byte(1)
              .text("From x"));
      add(MailInput(2, flags, width, tab)
              .string("Pruning")
              .string("Gardening")
              .string("Roses")
              .byte(4)
              .byte(1)
              .byte(0)
              .string("Ann")
              .string("A100")
              .string("All")
              .string("")
              .byte(0)
              .text(body)
              .byte(2)
              .byte(3)
              .string("Bob")
              .string("B200")
              .string("Ann")
              .string("A100")
              .byte(4)
              .text("reply\r\n")
              .byte(3)
              .byte(2)
              .string("Cy")
              .string("")
              .string("")
              .string("")
              .byte(0)
              .text("to a later one")
              .byte(5)
              .byte(9)
              .string("Di")
              .string("D4")
              .string("")
              .string("")
              .byte(0)
              .text(std::string(1, '\0') + "\x82\x1b"));
    }
    add(MailInput(1, 0, width, 1)
            .string("Header")
            .string("Gardening")
            .string("Roses")
            .string("Forum subject")
            .string("Ann")
            .string("A100")
            .byte(1)
            .string("All")
            .string("")
            .byte(14)
            .byte(0)
            .byte(10)
            .byte(0)
            .byte(4)
            .text(body));
    add(MailInput(3, 1, width, 0).string("Article").string("").string("").text(body));
    add(MailInput(4, 3, width, 2)
            .string("Story")
            .string("")
            .string("")
            .string("first")
            .string("second")
            .text(body));
  }
  return seeds;
}

std::vector<std::pair<std::string, std::vector<std::string>>> dictionaries() {
  return {
      {"conversion", kStoreTokens},
      {"store", kStoreTokens},
      {"thread_table", kStoreTokens},
      {"command_line",
       {"/C", "/B",     "/D",        "/T",    "/TO",    "/A",    "/X", "/L", "/?",
        "/U", "--HELP", "--VERSION", "&H",    "&O",     "&",     "E",  "D",  ".",
        " ",  "-",      "+",         "*.DAT", "OUT\\*", "32767", "132"}},
      {"text_model",
       {"@b", "@l", "@@", "@", "\t", "\n", std::string(1, '\0'), " ", "\r"}},
      {"line_filler", {"\t", "\n", std::string(1, '\0'), " ", "    "}},
      {"index", {"\x1a", "\r\n", "\n", ";", "\r"}},
      {"names", {"*", "?", "/", "\\", ".", "\n", "*.DAT", "SUB/", ".."}},
      {"mail",
       {"@b", "@l", "@@", "From ", ">From ", "-- ", "\r\n", "\t", "\n", " ", "    ",
        std::string(1, '\0'), "=?", "?=", "@", ",", "\"", "\x81",
        "=_kestron_part_boundary"}},
  };
}

bool writeSeeds(const fs::path& directory, const std::vector<Seed>& seeds) {
  std::error_code error;
  // With the error code this call reports failure without throwing, and a directory that already
  // exists is no error. Seeds of the same name are overwritten, but files left from earlier runs
  // under other names stay in the corpus.
  fs::create_directories(directory, error);
  if (error) return false;
  for (const Seed& seed : seeds) {
    // Binary mode keeps LF, CR and 0x1A bytes unchanged on systems that translate text files, and
    // writing by length lets zero bytes through.
    std::ofstream out(directory / seed.name, std::ios::binary);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_corpus DIR\n");
    return 2;
  }
  const fs::path root(argv[1]);
  std::vector<Seed> conversion = conversionSeeds();
  for (Seed& seed : moreConversionSeeds()) conversion.push_back(std::move(seed));
  bool written = writeSeeds(root / "conversion", conversion) &&
                 writeSeeds(root / "command_line", commandLineSeeds()) &&
                 writeSeeds(root / "store", storeSeeds()) &&
                 writeSeeds(root / "thread_table", threadTableSeeds()) &&
                 writeSeeds(root / "message_tree", messageTreeSeeds()) &&
                 writeSeeds(root / "line_filler", fillerSeeds()) &&
                 writeSeeds(root / "text_model", textModelSeeds()) &&
                 writeSeeds(root / "index", indexSeeds()) &&
                 writeSeeds(root / "names", namesSeeds()) &&
                 writeSeeds(root / "mail", mailSeeds());
  for (const auto& [target, tokens] : dictionaries()) {
    std::ofstream out(root / (target + ".dict"), std::ios::binary);
    out << dictionary(tokens);
    written = written && static_cast<bool>(out);
  }
  if (!written) {
    std::fprintf(stderr, "make_seed_corpus: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
