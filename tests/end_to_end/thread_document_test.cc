// Forum threads converted by the whole program from store files made by the
// builder: console lines and documents byte for byte, message header lines,
// the tree and tree order, index lines, and the limit of 3000 messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

// Stores forum threads in an in-memory host, runs the whole program over them and compares the
// console text, documents and index files left behind. The helpers build Thread values that share
// the gardening() header; convert() writes one as THREAD.DAT, returns the console after the banner
// and leaves THREAD.TXT in the host for the test to read. Each test owns its host, so no files
// carry over between runs. Expected texts repeat the helpers' names, addresses and subject
// literally, so a changed default there must be changed here too. The strings below are
// line-drawing bytes of code page 437, as written without /U.
const std::string kTee = "\xC3\xC4";
const std::string kCorner = "\xC0\xC4";
const std::string kBar = "\xB3";

Header gardening() {
  Header h;
  h.forumName = "Gardening";
  h.sectionName = "Roses";
  h.subject = "Pruning";
  return h;
}

// A parent of 0 marks a message that answers nothing, so its header line has no "Reply to". The
// recipient's address is left unset, which is why the expected line is "To:   All" with no comma
// after it.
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

Thread workedExample() {
  Thread thread;
  thread.header = gardening();
  ThreadMessage first = message(501, 0, "Cut them back in March.");
  ThreadMessage second = message(502, 501, "Thanks, I will.");
  // Flag 4 is what puts "[P]" after the number in the header line.
  second.flags = 4;
  second.fromName = "Bob Roe";
  second.fromAddress = "B200";
  second.toName = "Ann Lee";
  second.toAddress = "A100";
  // Stored in reverse, so the expected document, 501 before 502, shows that messages are ordered
  // by number and not by their place in the store file. Tests that index into this vector find 501
  // at position 1.
  thread.messages = {second, first};
  return thread;
}

// The console after the banner for one thread converted to THREAD.TXT.
std::string threadConsole(std::string_view totalLine) {
  // Fits only threads with the gardening() header. The date is not set there, so it comes from the
  // builder's defaults. The total line is passed in whole because it ends in a space that must
  // match.
  return crlfLines({
      "Forum thread;  input file = THREAD.DAT   output file = THREAD.TXT",
      "Gardening Forum   Section: Roses   Subject: Pruning",
      "Last updated: 01/01/96",
      totalLine,
  });
}

std::string convert(MemoryHost& host, const Thread& thread, std::string_view options) {
  host.addFile("THREAD.DAT", buildThread(thread));
  std::string tail = "THREAD.DAT";
  if (!options.empty()) tail += " " + std::string(options);
  return consoleAfterBanner(runInMemory(host, tail));
}

TEST(ThreadDocument, WorkedExample) {
  MemoryHost host;
  std::string console = convert(host, workedExample(), "");
  EXPECT_EQ(console, threadConsole("Total messages: 2 "));
  EXPECT_EQ(host.file("THREAD.TXT"), crlfLines({
                                         "Gardening Forum   Section: Roses",
                                         "Subject: Pruning   Total messages: 2",
                                         std::string(36, '='),
                                         "",
                                         "#501   1 Reply",
                                         "From: Ann Lee, A100",
                                         "To:   All",
                                         "",
                                         "Cut them back in March.",
                                         "",
                                         "",
                                         "#502 [P]   Reply to #501",
                                         "From: Bob Roe, B200",
                                         "To:   Ann Lee, A100",
                                         "",
                                         "Thanks, I will.",
                                         "",
                                         "",
                                     }));
}

TEST(ThreadDocument, DatesFollowTheReplyCount) {
  Thread thread = workedExample();
  thread.messages[1].posted = stamp(9, 5, 8, 30, 12, 2001);
  MemoryHost host;
  convert(host, thread, "/D");
  std::string document = host.file("THREAD.TXT");
  EXPECT_NE(document.find("\r\n#501   1 Reply   12/30/101   08:05:09\r\n"),
            std::string::npos);
  EXPECT_NE(document.find("\r\n#502 [P]   Reply to #501   03/05/96   10:15:00\r\n"),
            std::string::npos);
}

TEST(ThreadDocument, MessageHeaderLines) {
  // 10 has one reply, 20 has two; 30 answers a message outside the thread;
  // -4 is negative and private.
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(10, 0, "a"),  message(20, 10, "b"), message(21, 20, "c"),
                     message(22, 20, "d"), message(30, 99, "e"), message(-4, -8, "f")};
  thread.messages.back().flags = 4 | 1;
  MemoryHost host;
  convert(host, thread, "");
  std::string document = host.file("THREAD.TXT");
  for (std::string line : {"#-4 [P]   Reply to #-8\r\n", "#10   1 Reply\r\n",
                           "#20   Reply to #10   2 Replies\r\n", "#21   Reply to #20\r\n",
                           "#30   Reply to #99\r\n"}) {
    EXPECT_NE(document.find("\r\n" + line), std::string::npos) << line;
  }
  // Number order, the negative number first.
  EXPECT_LT(document.find("#-4"), document.find("#10"));
  EXPECT_LT(document.find("#22"), document.find("#30"));
}

TEST(ThreadDocument, EmptyAddressesAndNames) {
  Thread thread;
  thread.header = gardening();
  ThreadMessage m = message(7, 0, "x");
  // The two address lines treat empty parts differently. "From:" keeps its comma even when the
  // address is empty, while "To:" writes a comma only when there is an address, even if the name
  // before it is empty.
  m.fromAddress = "";
  m.toName = "";
  m.toAddress = "";
  ThreadMessage n = message(8, 0, "y");
  n.fromName = "";
  n.toName = "";
  n.toAddress = "Z9";
  thread.messages = {m, n};
  MemoryHost host;
  convert(host, thread, "");
  std::string document = host.file("THREAD.TXT");
  EXPECT_NE(document.find("#7\r\nFrom: Ann Lee, \r\nTo:   \r\n\r\nx\r\n"),
            std::string::npos);
  EXPECT_NE(document.find("#8\r\nFrom: , A100\r\nTo:   , Z9\r\n\r\ny\r\n"),
            std::string::npos);
}

TEST(ThreadDocument, ThreadWithoutMessages) {
  Thread thread;
  thread.header = gardening();
  thread.preamble = "ignored";
  MemoryHost host;
  std::string console = convert(host, thread, "/TO");
  EXPECT_EQ(console, threadConsole("Total messages: 0 "));
  EXPECT_EQ(host.file("THREAD.TXT"), crlfLines({"Gardening Forum   Section: Roses",
                                                "Subject: Pruning   Total messages: 0",
                                                std::string(36, '='), ""}));
}

TEST(ThreadDocument, OneMessageHasNoTreeEvenUnderTreeOrder) {
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(3, 2, "only")};
  MemoryHost host;
  convert(host, thread, "/TO");
  EXPECT_EQ(host.file("THREAD.TXT"),
            crlfLines({"Gardening Forum   Section: Roses",
                       "Subject: Pruning   Total messages: 1", std::string(36, '='), "",
                       "#3   Reply to #2", "From: Ann Lee, A100", "To:   All", "", "only",
                       "", ""}));
}

// 507 answers 480, which is not in the thread: a second root.
Thread treeExample() {
  Thread thread;
  thread.header = gardening();
  std::vector<std::pair<int32_t, int32_t>> links = {{508, 507}, {501, 0},   {502, 501},
                                                    {503, 501}, {504, 502}, {505, 504},
                                                    {506, 502}, {507, 480}};
  for (const auto& [number, parent] : links) {
    thread.messages.push_back(message(number, parent, "Text " + std::to_string(number)));
  }
  return thread;
}

const std::string kTreeSection = crlfLines(
    {"Message tree", "------------", "", "501", kTee + "502 ", kBar + " " + kTee + "504 ",
     kBar + " " + kBar + " " + kCorner + "505 ", kBar + " " + kCorner + "506 ",
     kCorner + "503 ", "507 ", kCorner + "508 ", "", ""});

std::string headerLines(int count) {
  return crlfLines({"Gardening Forum   Section: Roses",
                    "Subject: Pruning   Total messages: " + std::to_string(count),
                    std::string(36, '='), ""});
}

// The message header lines of a document, in the order written.
std::vector<std::string> messageLines(const std::string& document) {
  std::vector<std::string> found;
  size_t at = 0;
  // Tree lines start with a digit or a drawing byte, so they are not picked up, but a message text
  // with a line starting with "#" would be. Test texts must avoid that.
  while ((at = document.find("\r\n#", at)) != std::string::npos) {
    size_t end = document.find("\r\n", at + 2);
    found.push_back(document.substr(at + 2, end - at - 2));
    // Resumes at the line break that ends this header, not after it, so that the same break could
    // introduce the next match.
    at = end;
  }
  return found;
}

TEST(ThreadDocument, TreeBeforeMessagesInNumberOrder) {
  MemoryHost host;
  std::string console = convert(host, treeExample(), "/T");
  EXPECT_EQ(console, threadConsole("Total messages: 8 "));
  std::string document = host.file("THREAD.TXT");
  std::string start = headerLines(8) + kTreeSection;
  ASSERT_EQ(document.substr(0, start.size()), start);
  EXPECT_EQ(document.substr(start.size(), 34), "#501   2 Replies\r\nFrom: Ann Lee, A");
  EXPECT_EQ(messageLines(document),
            (std::vector<std::string>{
                "#501   2 Replies", "#502   Reply to #501   2 Replies",
                "#503   Reply to #501", "#504   Reply to #502   1 Reply",
                "#505   Reply to #504", "#506   Reply to #502",
                "#507   Reply to #480   1 Reply", "#508   Reply to #507"}));
}

TEST(ThreadDocument, TreeOrder) {
  MemoryHost host;
  convert(host, treeExample(), "/TO");
  std::string document = host.file("THREAD.TXT");
  std::string start = headerLines(8) + kTreeSection;
  ASSERT_EQ(document.substr(0, start.size()), start);
  // Depth first: the whole branch of 502, that is 504, 505 and 506, comes before its sibling 503,
  // which number order would put right after 502.
  EXPECT_EQ(messageLines(document),
            (std::vector<std::string>{
                "#501   2 Replies", "#502   Reply to #501   2 Replies",
                "#504   Reply to #502   1 Reply", "#505   Reply to #504",
                "#506   Reply to #502", "#503   Reply to #501",
                "#507   Reply to #480   1 Reply", "#508   Reply to #507"}));
  // Each message keeps its own text.
  EXPECT_NE(document.find("#506   Reply to #502\r\nFrom: Ann Lee, A100\r\n"
                          "To:   All\r\n\r\nText 506\r\n\r\n\r\n#503"),
            std::string::npos);
}

// Messages the reply scan cannot reach (a reply to itself, a reply numbered
// below its root) are drawn and written once each, at the end, as roots.
TEST(ThreadDocument, TreeOrderWritesUnreachedMessagesAtTheEnd) {
  Thread thread;
  thread.header = gardening();
  thread.messages = {message(5, 0, "a"), message(6, 5, "b"), message(3, 6, "c"),
                     message(9, 9, "d")};
  MemoryHost host;
  convert(host, thread, "/TO");
  std::string document = host.file("THREAD.TXT");
  std::string tree = crlfLines(
      {"Message tree", "------------", "", "5", kCorner + "6 ", "3 ", "9 ", "", ""});
  EXPECT_EQ(document.substr(headerLines(4).size(), tree.size()), tree);
  EXPECT_EQ(messageLines(document),
            (std::vector<std::string>{"#5   1 Reply", "#6   Reply to #5   1 Reply",
                                      "#3   Reply to #6", "#9   Reply to #9   1 Reply"}));
}

// A negative text length ends the scan: the record itself is written (its
// fields are read one after another, its text is empty), later ones are
// not. The file is named damaged there, and /R would find message 3.
TEST(ThreadDocument, NegativeTextLengthEndsTheThreadAfterItsRecord) {
  Thread thread;
  thread.header = gardening();
  ThreadMessage broken = message(2, 1, "");
  broken.textLengthOverride = -5;
  thread.messages = {message(1, 0, "a"), broken, message(3, 0, "c")};
  MemoryHost host;
  std::string console = convert(host, thread, "/TO");
  EXPECT_EQ(console, threadConsole("Total messages: 2 ") +
                         "**ERROR** THREAD.DAT is damaged at byte 106 (a negative text "
                         "length); \r\nconverted as far as it could be read, /R "
                         "recovers more\r\n");
  std::string document = host.file("THREAD.TXT");
  EXPECT_EQ(messageLines(document),
            (std::vector<std::string>{"#1   1 Reply", "#2   Reply to #1"}));
  std::string last =
      "#2   Reply to #1\r\nFrom: Ann Lee, A100\r\nTo:   All"
      "\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(document.substr(document.size() - last.size()), last);
}

TEST(ThreadDocument, IndexLineBeforeTheDocument) {
  MemoryHost host;
  host.addFile("THREAD.DAT", buildThread(workedExample()));
  runInMemory(host, "THREAD.DAT /LINDEX.TXT");
  // The count is padded to four columns, so 2 is written with three spaces before it.
  EXPECT_EQ(host.file("INDEX.TXT"),
            "THREAD.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n");
  EXPECT_TRUE(host.hasFile("THREAD.TXT"));
}

Thread numberedThread(int32_t count) {
  Thread thread;
  thread.header = gardening();
  // A heap-shaped tree: k answers k / 2, so tree order and number order
  // differ from message 3 on.
  for (int32_t k = 1; k <= count; ++k) {
    // Names, addresses and dates stay at their defaults, since the tests using this thread check
    // only numbers, reply links and counts. Message 1 gets parent 1 / 2 = 0 and is the single
    // root.
    ThreadMessage m;
    m.number = k;
    m.parent = k / 2;
    m.text = "m";
    thread.messages.push_back(m);
  }
  return thread;
}

TEST(ThreadDocument, IndexOnlyWritesTheCountRightAligned) {
  MemoryHost host;
  host.addFile("BIG.DAT", buildThread(numberedThread(1234)));
  host.addFile("SMALL.DAT", buildThread(workedExample()));
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /X /LIX"));
  // 1234 fills the four-column count exactly, so no space precedes it.
  EXPECT_EQ(host.file("IX"),
            "BIG.DAT;Forum thread;Gardening;Roses;Pruning;1234\r\n"
            "SMALL.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n");
  EXPECT_FALSE(host.hasFile("BIG.TXT"));
  EXPECT_FALSE(host.hasFile("SMALL.TXT"));
  // Under /X the console has no lines for the single files, just the totals: 1234 + 2 = 1236.
  EXPECT_EQ(console, crlfLines({"Total files processed: 2   Total messages "
                                "processed: 1236 ",
                                "Forum threads: 2   Total messages: 1236 "}));
}

TEST(ThreadDocument, MoreThanThreeThousandMessagesIsNotConverted) {
  MemoryHost host;
  host.addFile("BIG.DAT", buildThread(numberedThread(3001)));
  host.addFile("SMALL.DAT", buildThread(workedExample()));
  std::string console = consoleAfterBanner(runInMemory(host, "*.DAT /LINDEX.IDX"));
  EXPECT_FALSE(host.hasFile("BIG.TXT"));
  EXPECT_TRUE(host.hasFile("SMALL.TXT"));
  EXPECT_EQ(host.file("INDEX.IDX"),
            "SMALL.DAT;Forum thread;Gardening;Roses;Pruning;   2\r\n");
  std::string error =
      "**ERROR** Thread has more than 3000 messages -- cannot process "
      "BIG.DAT\r\n";
  size_t at = console.find(error);
  ASSERT_NE(at, std::string::npos) << console;
  EXPECT_EQ(console.find("Total messages:", 0), console.find("Total messages: 2 "));
  EXPECT_NE(console.find("Total files processed: 1   Total messages "
                         "processed: 2 \r\n"),
            std::string::npos)
      << console;
}

TEST(ThreadDocument, ThreeThousandMessagesInTreeOrder) {
  MemoryHost host;
  std::string console = convert(host, numberedThread(3000), "/TO");
  EXPECT_NE(console.find("Total messages: 3000 \r\n"), std::string::npos);
  std::vector<std::string> written = messageLines(host.file("THREAD.TXT"));
  // Depth-first order of the heap: 1, 2, 4, 8, ... each before its siblings.
  std::vector<int32_t> expected;
  std::vector<int32_t> stack = {1};
  while (!stack.empty()) {
    int32_t k = stack.back();
    stack.pop_back();
    expected.push_back(k);
    // The larger child is pushed first so that the smaller is popped first. From 1 the stack gets
    // 3 then 2; popping 2 adds 5 then 4, and 4 comes next.
    for (int32_t child : {2 * k + 1, 2 * k}) {
      if (child <= 3000) stack.push_back(child);
    }
  }
  // Equal sizes are required before the loop indexes both vectors with the same position.
  ASSERT_EQ(written.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Cutting at the first space keeps just the number, so "#2047   Reply to #1023" gives "#2047".
    ASSERT_EQ(written[i].substr(0, written[i].find(' ')),
              "#" + std::to_string(expected[i]))
        << i;
  }
  EXPECT_EQ(written[0], "#1   2 Replies");
  // The last message ends the path of larger children 1, 3, 7 and so on to 2047, whose children
  // would be 4094 and 4095, past 3000. It therefore shows no reply count.
  EXPECT_EQ(written.back(), "#2047   Reply to #1023");
}

}  // namespace
}  // namespace kestron::testing
