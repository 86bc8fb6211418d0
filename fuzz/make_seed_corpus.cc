// Writes the seed corpora of the fuzz targets into a directory given on the
// command line: DIR/conversion holds store files of every item type, each
// behind the option bytes of fuzz_input.h, and DIR/line_filler holds bodies
// behind the width and tab width bytes of the line filler target. The seeds
// are made from readable builder calls, so no binary file is kept anywhere.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "store_builder.h"

namespace {

namespace fs = std::filesystem;
namespace fz = kestron::fuzzing;
using namespace kestron::testing;

struct Seed {
  std::string name;
  std::string bytes;
};

// A body that touches every path of the filler and the markup codes.
std::string richBody() {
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
  body.resize(32765);
  body += "@@x@l tail of the second chunk";
  m.parts = {{0, body, {}}};
  return buildEmail(m);
}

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
  a.text = "@lThis article has long lines that go past sixty-five columns "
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

std::string thread(std::vector<ThreadMessage> messages,
                   std::string preamble = "") {
  Thread t;
  t.header = header("Pruning");
  t.preamble = std::move(preamble);
  t.messages = std::move(messages);
  return buildThread(t);
}

// 501..508 with two roots (507 answers 480, which is not in the thread).
std::string workedThread() {
  const int pairs[8][2] = {{501, 0},   {502, 501}, {503, 501}, {504, 502},
                           {505, 504}, {506, 502}, {507, 480}, {508, 507}};
  std::vector<ThreadMessage> messages;
  for (const auto& [number, parent] : pairs) {
    messages.push_back(message(number, parent, "Message text.\tTabbed."));
  }
  messages[1].flags = 4;
  return thread(messages, "preamble bytes");
}

std::string duplicateThread() {
  return thread({message(12, 0, "twelve"), message(5, 0, "first five"),
                 message(5, 3, "second five"), message(10, 5, "ten"),
                 message(11, 12, "eleven")});
}

std::string cycleThread() {
  return thread({message(7, 7, "answers itself"), message(10, 11, "ten"),
                 message(11, 10, "eleven"), message(12, 0, "root")});
}

std::string replyBelowParent() {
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
      thread({message(1, 0, "fine"), message(2, 1, "fine too"), wrongHeader,
              negativeText, message(5, 1, "cut short in the middle")});
  bytes.resize(bytes.size() - 10);
  return bytes;
}

std::string emptyThread() { return thread({}, "only a preamble"); }

// More distinct messages than a thread may hold, in records of 12 bytes:
// the header length reaches only past the two numbers, and no text.
std::string overfullThread() {
  ByteBuilder out;
  Header h = header("Too many");
  h.itemType = 3;
  appendHeader(out, h);
  out.i16(0);
  for (int number = 1; number <= 3001; ++number) {
    out.i16(10).i32(number).i32(number / 2).i16(0);
  }
  return out.bytes();
}

// Names and subjects of the longest counted length.
std::string longNamesEmail() {
  Email m;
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

std::string withOptions(const fz::FuzzOptions& options,
                        const std::string& store) {
  return fz::encodeOptions(options) + store;
}

constexpr uint8_t kWidth32 = 2;    // /C32
constexpr uint8_t kWidth65 = 35;   // /C65
constexpr uint8_t kWidth132 = 102; // /C132
constexpr uint8_t kWidth0 = 1;     // /C0
constexpr uint8_t kOddWidth = 108; // /C133
constexpr uint8_t kTab31 = 32;     // /B31
constexpr uint8_t kTab0 = 1;       // /B0
constexpr uint8_t kOddTab = 138;   // /B32767

std::vector<Seed> conversionSeeds() {
  const uint8_t index = fz::kIndex | fz::kOldIndex;
  const uint8_t tree = fz::kTree | fz::kDates;
  const uint8_t treeOrder = fz::kTreeOrder | fz::kDates;
  return {
      {"email", withOptions({fz::kDates, 0, 0, 0xFF, 0, 0}, email())},
      {"email_c32_b31", withOptions({0, kWidth32, kTab31}, email())},
      {"email_c0", withOptions({0, kWidth0, kTab0}, email())},
      {"email_index",
       withOptions({index, 0, 0, 0xFF, fz::names(fz::kNamedOutput,
                                                 fz::kIndexLst, 0), 5},
                   email())},
      {"email_long_c0", withOptions({0, kWidth0}, longEmail())},
      {"forum_private",
       withOptions({fz::kDates | fz::kAsk, kWidth65, 0, 0xF7}, forumMessage())},
      {"forum_ask_redo",
       withOptions({fz::kAsk, 0, 0, 0x17}, forumMessage())},
      {"forum_index_only",
       withOptions({fz::kIndex | fz::kIndexOnly, 0, 0, 0xFF,
                    fz::names(fz::kDerivedOutput, fz::kLowerIndex,
                              fz::kLowerCase)},
                   forumMessage())},
      {"article", withOptions({}, displayArticle())},
      {"article_c0_b0", withOptions({0, kWidth0, kOddTab}, displayArticle())},
      {"ens", withOptions({fz::kDates, kWidth132}, ensStory())},
      {"ens_index",
       withOptions({index, 0, 0, 0xFF, fz::names(fz::kAscPattern,
                                                 fz::kIndexLst, 0), 0x50},
                   ensStory())},
      {"thread_worked_t", withOptions({tree}, workedThread())},
      {"thread_worked_to", withOptions({treeOrder, kWidth32}, workedThread())},
      {"thread_worked_index",
       withOptions({index | fz::kTreeOrder, 0, 0, 0xFF,
                    fz::names(fz::kFolderPattern, fz::kIndexLst, 0), 0x85},
                   workedThread())},
      {"thread_worked_x",
       withOptions({fz::kIndex | fz::kIndexOnly | fz::kWildcard},
                   workedThread())},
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
      {"thread_overfull_x",
       withOptions({fz::kIndex | fz::kIndexOnly}, overfullThread())},
      {"email_long_names",
       withOptions({fz::kDates | fz::kIndex | fz::kWildcard, 123},
                   longNamesEmail())},
      {"ens_huge_length", withOptions({0, kWidth32}, hugeLengthStory())},
      {"ens_huge_length_c0", withOptions({0, kWidth0}, hugeLengthStory())},
      {"refused_type", withOptions({}, std::string("VIS\0\0\0\0\0\0\x04", 10))},
      {"refused_short", withOptions({}, "VIS")},
      {"refused_names",
       withOptions({fz::kIndex, 0, 0, 0xFF,
                    fz::names(fz::kOutputIsInput, fz::kIndexLst, 0)},
                   email())},
      {"refused_index_input",
       withOptions({fz::kIndex, 0, 0, 0xFF,
                    fz::names(fz::kDerivedOutput, fz::kIndexIsInput, 0)},
                   email())},
      {"empty_input", withOptions({}, "")},
  };
}

std::string fillerSeed(int width, int tabWidth, const std::string& body) {
  std::string seed;
  seed += static_cast<char>(width & 0xFF);
  seed += static_cast<char>((width >> 8) & 0xFF);
  seed += static_cast<char>(tabWidth);
  return seed + body;
}

std::vector<Seed> fillerSeeds() {
  // The width byte pair holds width - 1 for the plain widths.
  const std::string withMarkers = std::string("Price: 3 @\0 5 each, or 7 @\0",
                                              28) +
                                  " 10 for the whole lot of them.";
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

bool writeSeeds(const fs::path& directory, const std::vector<Seed>& seeds) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return false;
  for (const Seed& seed : seeds) {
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
  if (!writeSeeds(root / "conversion", conversionSeeds()) ||
      !writeSeeds(root / "line_filler", fillerSeeds())) {
    std::fprintf(stderr, "make_seed_corpus: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
