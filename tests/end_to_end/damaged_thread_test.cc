// Damaged forum threads converted by the whole program, from sound threads
// made by the builder and then damaged at a record's lengths, strings,
// number or text, two records in a row, two places, the last record, the
// preamble, and a file that holds only damage behind its header. Without
// /R the file is named damaged where the walk met the damage, and its
// document is what it always was; with /R every sound record stands once
// under its own header, the bytes skipped and the texts cut short are
// told where they were, and the console says what was skipped. Each
// recovered document is compared byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::testing {
namespace {

Header gardening() {
  Header h;
  h.forumName = "Gardening";
  h.sectionName = "Roses";
  h.subject = "Pruning";
  return h;
}

ThreadMessage message(int32_t number, int32_t parent = 0) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  m.fromName = "Writer " + std::to_string(number);
  m.fromAddress = "W" + std::to_string(number);
  m.toName = "All";
  m.text = "Message " + std::to_string(number) + " says hello.";
  return m;
}

// A sound thread and where each of its records starts.
struct ThreadFile {
  std::string bytes;
  std::vector<int64_t> record;  // the first byte of each record
  std::vector<int64_t> text;    // the first byte of each record's text
  int64_t end() const { return static_cast<int64_t>(bytes.size()); }
};

ThreadFile threadFile(const std::vector<ThreadMessage>& messages) {
  ByteBuilder out;
  Header header = gardening();
  header.itemType = 3;
  appendHeader(out, header);
  out.i16(0);
  ThreadFile file;
  for (const ThreadMessage& m : messages) {
    file.record.push_back(static_cast<int64_t>(out.size()));
    appendThreadRecord(out, m);
    file.text.push_back(static_cast<int64_t>(out.size() - m.text.size()));
  }
  file.bytes = out.bytes();
  return file;
}

std::vector<ThreadMessage> fiveMessages() {
  return {message(1), message(2), message(3), message(4), message(5)};
}

std::string at(int64_t offset) { return std::to_string(offset); }

void setByte(std::string& bytes, int64_t offset, int value) {
  bytes[static_cast<size_t>(offset)] = static_cast<char>(value);
}

std::string identification(const std::string& count) {
  return crlfLines({"Forum thread;  input file = THREAD.DAT   output file = THREAD.TXT",
                    "Gardening Forum   Section: Roses   Subject: Pruning",
                    "Last updated: 01/01/96", "Total messages: " + count + " "});
}

std::string headerLines(int count) {
  const std::string countText = std::to_string(count);
  return crlfLines({"Gardening Forum   Section: Roses",
                    "Subject: Pruning   Total messages: " + countText}) +
         std::string(35 + countText.size(), '=') + "\r\n\r\n";
}

// A message as written without /D, with its text (one line) as given.
std::string block(const ThreadMessage& m, const std::string& text) {
  std::string head = "#" + std::to_string(m.number);
  if (m.parent != 0) head += "   Reply to #" + std::to_string(m.parent);
  return crlfLines({head, "From: " + m.fromName + ", " + m.fromAddress, "To:   All", "",
                    text, "", ""});
}
std::string block(const ThreadMessage& m) { return block(m, m.text); }

// A note as a recovered document writes it.
std::string note(const std::string& words) {
  return crlfLines({"[" + words + "]", "", ""});
}

struct Case {
  const char* name;
  ThreadFile file;
  // The console lines behind the identification and the count, without
  // and with /R ("" for none).
  std::string plainCount;
  std::string plainDamage;
  std::string recoveredCount;
  std::string recoveredDamage;
  std::string recoveredDocument;
};

// The damage line, broken where the console's width rule breaks it: behind
// what was found at byte `at`, before what became of the file.
std::string damaged(int64_t at, const std::string& tail,
                    const std::string& found = "a record's lengths disagree") {
  return "**ERROR** THREAD.DAT is damaged at byte " + std::to_string(at) + " (" + found +
         "); \r\n" + tail + "\r\n";
}

std::vector<Case> cases() {
  const std::vector<ThreadMessage> m = fiveMessages();
  const ThreadFile sound = threadFile(m);
  std::vector<Case> out;
  const std::string recoversMore =
      "converted as far as it could be read, /R recovers more";

  {
    // Record 3's header length is 5 too large: it cannot be sound.
    ThreadFile f = sound;
    setByte(f.bytes, f.record[2], f.bytes[static_cast<size_t>(f.record[2])] + 5);
    const int64_t skipped = f.record[3] - f.record[2];
    out.push_back(
        {"a header length", f, "3", damaged(f.record[2], recoversMore), "4",
         damaged(f.record[2], "/R skipped " + at(skipped) + " bytes in one place"),
         headerLines(4) + block(m[0]) + block(m[1]) +
             note(at(skipped) + " damaged bytes skipped at byte " + at(f.record[2])) +
             block(m[3]) + block(m[4])});
  }
  {
    // Record 3's first string claims one byte more than it has.
    ThreadFile f = sound;
    const int64_t fromLength = f.record[2] + 31;
    setByte(f.bytes, fromLength, f.bytes[static_cast<size_t>(fromLength)] + 1);
    const int64_t skipped = f.record[3] - f.record[2];
    out.push_back(
        {"a string's length", f, "5",
         damaged(f.record[2], "converted as far as it could be read"), "4",
         damaged(f.record[2], "/R skipped " + at(skipped) + " bytes in one place"),
         headerLines(4) + block(m[0]) + block(m[1]) +
             note(at(skipped) + " damaged bytes skipped at byte " + at(f.record[2])) +
             block(m[3]) + block(m[4])});
  }
  {
    // Record 2's text length is 40 too large: the next record begins
    // inside the text it states, which ends there.
    ThreadFile f = sound;
    const int64_t lengthAt = f.text[1] - 2;
    setByte(f.bytes, lengthAt, f.bytes[static_cast<size_t>(lengthAt)] + 40);
    const int64_t astray = f.record[2] + 40;
    out.push_back({"a text length raised", f, "3", damaged(astray, recoversMore), "5",
                   damaged(astray, "/R read on at the next sound message"),
                   headerLines(5) + block(m[0]) + block(m[1]) +
                       note("text ends at byte " + at(f.record[2]) +
                            ", short of its stated length") +
                       block(m[2]) + block(m[3]) + block(m[4])});
  }
  {
    // Record 2's text length is 4 too small: the bytes behind it up to
    // the next record are skipped.
    ThreadFile f = sound;
    const int64_t lengthAt = f.text[1] - 2;
    setByte(f.bytes, lengthAt, f.bytes[static_cast<size_t>(lengthAt)] - 4);
    const int64_t astray = f.record[2] - 4;
    out.push_back({"a text length lowered", f, "3", damaged(astray, recoversMore), "5",
                   damaged(astray, "/R skipped 4 bytes in one place"),
                   headerLines(5) + block(m[0]) + block(m[1], "Message 2 says he") +
                       note("4 damaged bytes skipped at byte " + at(astray)) +
                       block(m[2]) + block(m[3]) + block(m[4])});
  }
  {
    // Record 3's number changed: nothing in the format tells, and the
    // message is shown with its damage, with or without /R.
    ThreadFile f = sound;
    setByte(f.bytes, f.record[2] + 2, 33);
    ThreadMessage changed = m[2];
    changed.number = 33;
    out.push_back({"a message number", f, "5", "", "5", "",
                   headerLines(5) + block(m[0]) + block(m[1]) + block(m[3]) +
                       block(m[4]) + block(changed, m[2].text)});
  }
  {
    // Four bytes cut out of record 3's text: record 4 begins inside the
    // text record 3 states.
    ThreadFile f = sound;
    f.bytes.erase(static_cast<size_t>(f.text[2] + 8), 4);
    const int64_t record4 = f.record[3] - 4;
    out.push_back(
        {"bytes cut out of a text", f, "7", damaged(f.record[3], recoversMore), "5",
         damaged(f.record[3], "/R read on at the next sound message"),
         headerLines(5) + block(m[0]) + block(m[1]) + block(m[2], "Message ys hello.") +
             note("text ends at byte " + at(record4) + ", short of its stated length") +
             block(m[3]) + block(m[4])});
  }
  {
    // Bytes cut out from the end of record 2's text through record 3's
    // fixed fields: record 3's strings, flags, text length and text remain
    // in front of record 4, a message without its number; record 2's text
    // ends where they begin.
    ThreadFile f = sound;
    f.bytes.erase(static_cast<size_t>(f.text[1] + 14), 7 + 31);
    const int64_t remains = f.text[1] + 14;
    const int64_t statedEnd = f.text[1] + 21;
    const int64_t record4 = f.record[3] - 38;
    out.push_back(
        {"bytes cut across two records", f, "3", damaged(statedEnd, recoversMore), "4",
         damaged(statedEnd,
                 "/R skipped " + at(record4 - remains) + " bytes in one place"),
         headerLines(4) + block(m[0]) + block(m[1], "Message 2 says") +
             note("text ends at byte " + at(remains) + ", short of its stated length") +
             note(at(record4 - remains) + " damaged bytes skipped at byte " +
                  at(remains)) +
             block(m[3]) + block(m[4])});
  }
  {
    // Records 2 and 3 both unsound: one stretch.
    ThreadFile f = sound;
    setByte(f.bytes, f.record[1], 0);
    setByte(f.bytes, f.record[2], 0);
    const int64_t skipped = f.record[3] - f.record[1];
    out.push_back(
        {"two damaged records in a row", f, "6", damaged(f.record[1], recoversMore), "3",
         damaged(f.record[1], "/R skipped " + at(skipped) + " bytes in one place"),
         headerLines(3) + block(m[0]) +
             note(at(skipped) + " damaged bytes skipped at byte " + at(f.record[1])) +
             block(m[3]) + block(m[4])});
  }
  {
    // Records 2 and 4 unsound: two stretches, each told behind the message
    // before it.
    ThreadFile f = sound;
    setByte(f.bytes, f.record[1], 0);
    setByte(f.bytes, f.record[3], 0);
    const int64_t each = f.record[2] - f.record[1];
    out.push_back(
        {"two damaged places", f, "6", damaged(f.record[1], recoversMore), "3",
         damaged(f.record[1], "/R skipped " + at(2 * each) + " bytes in 2 places"),
         headerLines(3) + block(m[0]) +
             note(at(each) + " damaged bytes skipped at byte " + at(f.record[1])) +
             block(m[2]) +
             note(at(each) + " damaged bytes skipped at byte " + at(f.record[3])) +
             block(m[4])});
  }
  {
    // The last record's header length is broken.
    ThreadFile f = sound;
    setByte(f.bytes, f.record[4], 200);
    const int64_t skipped = f.end() - f.record[4];
    out.push_back(
        {"damage in the last record", f, "5",
         damaged(f.record[4], "converted as far as it could be read"), "4",
         damaged(f.record[4], "/R skipped " + at(skipped) + " bytes in one place"),
         headerLines(4) + block(m[0]) + block(m[1]) + block(m[2]) + block(m[3]) +
             note(at(skipped) + " damaged bytes skipped at byte " + at(f.record[4]))});
  }
  {
    // The file ends inside the last record's text: the message keeps what
    // is left of it.
    ThreadFile f = sound;
    f.bytes.resize(static_cast<size_t>(f.text[4] + 7));
    out.push_back({"the last text cut short", f, "5",
                   damaged(f.end(), "converted as far as it could be read",
                           "the file ends inside a text"),
                   "5",
                   damaged(f.end(), "converted as far as it could be read",
                           "the file ends inside a text"),
                   headerLines(5) + block(m[0]) + block(m[1]) + block(m[2]) +
                       block(m[3]) + block(m[4], "Message") +
                       note("14 bytes missing: the file ends inside this text")});
  }
  {
    // The file ends inside the last record's strings: what is left of it
    // is no message.
    ThreadFile f = sound;
    f.bytes.resize(static_cast<size_t>(f.record[4] + 35));
    out.push_back({"the last record's fields cut short", f, "5",
                   damaged(f.record[4], "converted as far as it could be read",
                           "the file ends inside a record"),
                   "4",
                   damaged(f.record[4], "/R skipped 35 bytes in one place",
                           "the file ends inside a record"),
                   headerLines(4) + block(m[0]) + block(m[1]) + block(m[2]) +
                       block(m[3]) +
                       note("35 damaged bytes skipped at byte " + at(f.record[4]))});
  }
  {
    // Nothing but zeros behind the preamble.
    ThreadFile f = threadFile({});
    const int64_t data = f.end();
    f.bytes.append(300, '\0');
    out.push_back(
        {"only damage behind the header", f, "1",
         damaged(data, "converted as far as it could be read"), "0",
         damaged(data, "/R skipped 300 bytes in one place"),
         headerLines(0) + note("300 damaged bytes skipped at byte " + at(data))});
  }
  {
    // A negative preamble length: the records are found behind it.
    ThreadFile f = sound;
    const int64_t preamble = f.record[0] - 2;
    setByte(f.bytes, preamble + 1, 0x80);
    out.push_back({"a negative preamble length", f, "0",
                   damaged(preamble, recoversMore, "a negative preamble length"), "5",
                   damaged(preamble, "converted as far as it could be read",
                           "a negative preamble length"),
                   headerLines(5) + block(m[0]) + block(m[1]) + block(m[2]) +
                       block(m[3]) + block(m[4])});
  }
  return out;
}

std::string convert(MemoryHost& host, const std::string& options) {
  return consoleAfterBanner(runInMemory(host, "THREAD.DAT" + options));
}

TEST(DamagedThread, NamedWithoutRecoveryAndRecoveredWithIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    MemoryHost host;
    host.addFile("THREAD.DAT", c.file.bytes);
    EXPECT_EQ(convert(host, ""), identification(c.plainCount) + c.plainDamage);
    // runInMemory checks the exit status: 1 exactly with an error line.
    EXPECT_EQ(convert(host, " /R"), identification(c.recoveredCount) + c.recoveredDamage);
    EXPECT_EQ(host.file("THREAD.TXT"), c.recoveredDocument);
    EXPECT_EQ(host.file("THREAD.DAT"), c.file.bytes);
  }
}

}  // namespace
}  // namespace kestron::testing
