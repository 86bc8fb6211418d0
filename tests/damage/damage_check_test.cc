// The damage benchmark's own parts: the reading of documents on hand-made
// documents whose faults are known, and on documents the converter writes
// from sound files under several option sets (which must come out whole);
// what the damage touches; and the signs of an unsound record on records
// built with known faults.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "damage_corpus.h"
#include "document_check.h"
#include "platform/memory_host.h"
#include "record_signs.h"
#include "run_in_memory.h"
#include "store_builder.h"

namespace kestron::damage {
namespace {

using testing::stamp;

ThreadMessageTruth message(int index, int32_t number, int32_t parent, std::string from,
                           std::string text) {
  ThreadMessageTruth m;
  m.number = number;
  m.parent = parent;
  m.fromName = std::move(from);
  m.fromAddress = "A100";
  m.toName = "All";
  m.marker = markerWord('q', 1, 'x', index, 4);
  m.text = m.marker + " " + text;
  return m;
}

// One message as the thread document writes it: header line, From, To, an
// empty line, the text and two empty lines.
std::string section(std::string_view header, const ThreadMessageTruth& m,
                    std::string_view text) {
  return std::string(header) + "\r\nFrom: " + m.fromName + ", " + m.fromAddress +
         "\r\nTo:   " + m.toName + "\r\n\r\n" + std::string(text) + "\r\n\r\n\r\n";
}

const std::string kThreadHead =
    "Gardening Forum   Section: Roses\r\nSubject: Pruning   Total messages: 2\r\n"
    "====================================\r\n\r\n";

class HandMadeThread : public ::testing::Test {
 protected:
  std::vector<ThreadMessageTruth> messages{
      message(1, 501, 0, "Ann Lee", "When is the right time to prune climbing roses?"),
      message(2, 502, 501, "Bob Roe", "Late winter, before the buds break.")};
  std::vector<bool> untouched = std::vector<bool>(2, false);

  ThreadOutcome check(const std::string& body, std::vector<bool> touched = {}) {
    if (touched.empty()) touched = untouched;
    return checkThreadDocument(messages, touched, untouched, kThreadHead + body);
  }
  const ThreadMessageTruth& a() const { return messages[0]; }
  const ThreadMessageTruth& b() const { return messages[1]; }
};

TEST_F(HandMadeThread, SoundDocumentRescuesEveryMessage) {
  ThreadOutcome o = check(section("#501   1 Reply", a(), a().text) +
                          section("#502   Reply to #501", b(), b().text));
  EXPECT_EQ(o.untouched, 2);
  EXPECT_EQ(o.appearing, 2);
  EXPECT_EQ(o.rescued, 2);
  EXPECT_EQ(o.misattributed, 0);
  EXPECT_EQ(o.madeUp, 0);
  EXPECT_EQ(o.ownHeaderOtherText, 0);
}

TEST_F(HandMadeThread, TextUnderAnotherMessagesHeaderIsOneMisattribution) {
  // The first record's text length reached over the second record: its
  // text and the second one's bytes stand under the first header.
  ThreadOutcome o =
      check(section("#501", a(), a().text + "\r\n@#GBob Roe A100 All " + b().text));
  EXPECT_EQ(o.misattributed, 1);
  EXPECT_EQ(o.misattributedUntouched, 1);
  EXPECT_EQ(o.rescued, 0);
  EXPECT_EQ(o.ownHeaderOtherText, 1);
  EXPECT_EQ(o.appearing, 2);
  EXPECT_EQ(o.madeUp, 0);
}

TEST_F(HandMadeThread, HeaderOfNoMessageIsMadeUp) {
  ThreadMessageTruth stranger = b();
  stranger.fromName = "morrow meeting";
  ThreadOutcome o =
      check(section("#501   1 Reply", a(), a().text) +
            section("#544629862   Reply to #1685485425", stranger, b().text));
  EXPECT_EQ(o.madeUp, 1);
  EXPECT_EQ(o.misattributed, 1);
  EXPECT_EQ(o.rescued, 1);
}

TEST_F(HandMadeThread, HeaderLinesBrokenByLineEndsInANameStillStartASection) {
  ThreadOutcome o = check(section("#501   1 Reply", a(), a().text) +
                          "#0\r\nFrom: ro\nses, \r\nTo:   \r\n\r\n" + b().text + "\r\n");
  EXPECT_EQ(o.madeUp, 1);
  EXPECT_EQ(o.misattributed, 1);
  EXPECT_EQ(o.rescued, 1);
}

TEST_F(HandMadeThread, SwappedTextsAreTwoMisattributions) {
  ThreadOutcome o = check(section("#501   1 Reply", a(), b().text) +
                          section("#502   Reply to #501", b(), a().text));
  EXPECT_EQ(o.misattributed, 2);
  EXPECT_EQ(o.rescued, 0);
  EXPECT_EQ(o.ownHeaderOtherText, 2);
}

TEST_F(HandMadeThread, TouchedMessageShownWithItsDamageIsNeitherMadeUpNorMisattributed) {
  ThreadMessageTruth damaged = b();
  damaged.fromName = "Bob Roe\x01";
  ThreadOutcome o = check(section("#501   1 Reply", a(), a().text) +
                              section("#502   Reply to #501", damaged, b().text),
                          {false, true});
  EXPECT_EQ(o.untouched, 1);
  EXPECT_EQ(o.rescued, 1);
  EXPECT_EQ(o.madeUp, 0);
  EXPECT_EQ(o.misattributed, 0);
}

TEST_F(HandMadeThread, MessageWrittenTwiceIsRepeated) {
  ThreadOutcome o =
      check(section("#501", a(), a().text) + section("#501", a(), a().text));
  EXPECT_EQ(o.repeated, 1);
  EXPECT_EQ(o.rescued, 1);
}

TEST(HeaderLine, ReadsEveryPartTheDocumentWrites) {
  std::optional<HeaderLine> h =
      parseHeaderLine("#-502 [P]   Reply to #501   2 Replies   03/05/96   19:12:10");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->number, -502);
  EXPECT_TRUE(h->isPrivate);
  EXPECT_EQ(h->parent, 501);
  EXPECT_EQ(h->date, "03/05/96");
  EXPECT_EQ(h->time, "19:12:10");
  EXPECT_FALSE(parseHeaderLine("#501 and more"));
  EXPECT_FALSE(parseHeaderLine("# 501"));
}

std::vector<MailPartTruth> twoParts() {
  std::vector<MailPartTruth> parts(2);
  for (int i = 0; i < 2; ++i) {
    MailPartTruth& p = parts[static_cast<size_t>(i)];
    p.startMarker = markerWord('p', 1, 's', i + 1, 2);
    p.endMarker = markerWord('p', 1, 'e', i + 1, 2);
    p.text =
        p.startMarker + " Thank you for the seed catalogue @@ 4.50 each " + p.endMarker;
  }
  return parts;
}

const std::string kMailHead =
    "E-mail message   Subject: Hello\r\nFrom: Ann Lee                A100\r\n"
    "To:   Bob                    B200\r\n\r\n";

TEST(MailCheck, PartsGluedByAShiftAreCounted) {
  std::vector<MailPartTruth> parts = twoParts();
  std::vector<bool> no(2, false);
  std::string first = parts[0].text;
  std::string second = parts[1].text;
  for (std::string* t : {&first, &second}) {
    size_t at = t->find("@@");
    t->replace(at, 2, std::string("@\0", 2));
  }
  MailOutcome sound =
      checkMailDocument(parts, no, no, kMailHead + first + "\r\n" + second);
  EXPECT_EQ(sound.intact, 2);
  // A cut of 4 bytes in front of the second part: the first part's text
  // reads the second one's first 4 bytes, glued to its last word.
  std::string cut = parts[1].text.substr(0, 4);
  MailOutcome glued = checkMailDocument(
      parts, no, no, kMailHead + first + cut + "\r\n" + second.substr(4) + "\r\n");
  EXPECT_EQ(glued.intact, 0);
  EXPECT_EQ(glued.shifted, 2);
  MailOutcome lost = checkMailDocument(parts, no, no, kMailHead + first + "\r\n");
  EXPECT_EQ(lost.intact, 1);
  EXPECT_EQ(lost.missing, 1);
}

// Documents the converter writes from sound files come out whole under
// the checker, whatever the layout options.
class SoundConversion : public ::testing::TestWithParam<const char*> {};

TEST_P(SoundConversion, EveryMessageAndPartComesOutWhole) {
  SoundItem thread = buildThreadItem(7, 1);
  SoundItem mail = buildEmailItem(7, 1);
  MemoryHost host;
  host.addFile("T.DAT", thread.bytes);
  host.addFile("M.DAT", mail.bytes);
  std::string options = GetParam();
  testing::runInMemory(host, "T.DAT " + options);
  testing::runInMemory(host, "M.DAT " + options);
  std::vector<bool> no(thread.messages.size(), false);
  ThreadOutcome t = checkThreadDocument(thread.messages, no, no, host.file("T.TXT"));
  EXPECT_GT(t.messages, 9);
  EXPECT_EQ(t.rescued, t.messages);
  EXPECT_EQ(t.sections, t.messages);
  EXPECT_EQ(t.madeUp, 0);
  EXPECT_EQ(t.misattributed, 0);
  std::vector<bool> none(mail.parts.size(), false);
  MailOutcome m = checkMailDocument(mail.parts, none, none, host.file("M.TXT"));
  EXPECT_GT(m.parts, 0);
  EXPECT_EQ(m.intact, m.parts);
}

INSTANTIATE_TEST_SUITE_P(Options, SoundConversion,
                         ::testing::Values("", "/D", "/TO /D", "/C0", "/C32 /B2 /T",
                                           "/C132 /U"));

TEST(Damage, CutInsideATextTouchesThatMessageAndShiftsTheRest) {
  SoundItem item = buildThreadItem(29, 1);
  ASSERT_GT(item.messages.size(), 5u);
  Span third = item.messages[3].record;
  Damage cut;
  cut.kind = DamageKind::kBytesCutOut;
  cut.at = third.end - 10;
  cut.length = 5;
  DamagedItem file = damageItem(item, cut);
  EXPECT_EQ(file.reach, DamageReach::kLayout);
  EXPECT_EQ(file.bytes.size(), item.bytes.size() - 5);
  for (size_t m = 0; m < item.messages.size(); ++m) {
    EXPECT_EQ(file.touched[m], m == 3) << m;
    EXPECT_EQ(file.behindDamage[m], m > 3) << m;
  }
  size_t fourth = damagedOffset(cut, item.messages[4].record.begin);
  EXPECT_EQ(fourth, item.messages[4].record.begin - 5);
  Bytes bytes{file.bytes};
  // The shifted record is sound where it now stands; the scan, led by the
  // third record's length, reads one 5 bytes behind it, which is not.
  EXPECT_EQ(threadRecordSigns(bytes, fourth) & trustedThreadSigns(Trust::kMeaning), 0u);
  EXPECT_NE(threadRecordSigns(bytes, fourth + 5) & trustedThreadSigns(Trust::kFormat),
            0u);
}

TEST(Damage, FlipInATextReachesOnlyContents) {
  SoundItem item = buildThreadItem(29, 2);
  Damage flip;
  flip.kind = DamageKind::kByteFlipped;
  flip.flipped = {item.messages[2].record.end - 3};
  flip.masks = {0x20};
  DamagedItem file = damageItem(item, flip);
  EXPECT_EQ(file.reach, DamageReach::kContents);
  EXPECT_TRUE(file.touched[2]);
  EXPECT_FALSE(file.touched[1]);
}

TEST(Damage, SameSeedSameCorpus) {
  CorpusSize size{2, 2};
  for (int serial = 0; serial < size.items(); ++serial) {
    SoundItem a = buildItem(5, size, serial);
    SoundItem b = buildItem(5, size, serial);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(itemVariants(a, 5)[3].bytes, itemVariants(b, 5)[3].bytes);
  }
  EXPECT_NE(buildItem(5, size, 0).bytes, buildItem(6, size, 0).bytes);
}

struct SignCase {
  const char* name;
  int sign;
  testing::ThreadMessage record;
};

testing::ThreadMessage soundRecord() {
  testing::ThreadMessage m;
  m.number = 501;
  m.fromName = "Ann Lee";
  m.fromAddress = "A100";
  m.toName = "All";
  m.text = "Hello.";
  return m;
}

std::vector<SignCase> signCases() {
  std::vector<SignCase> cases;
  auto add = [&](const char* name, int sign, auto change) {
    testing::ThreadMessage m = soundRecord();
    change(m);
    cases.push_back({name, sign, m});
  };
  add("HeaderLengthMismatch", kHeaderLengthMismatch,
      [](testing::ThreadMessage& m) { m.headerLengthOverride = 40; });
  add("HeaderLengthShort", kHeaderLengthShort,
      [](testing::ThreadMessage& m) { m.headerLengthOverride = 20; });
  add("StringPastHeader", kStringPastHeader,
      [](testing::ThreadMessage& m) { m.headerLengthOverride = 37; });
  add("TextLengthNegative", kTextLengthNegative, [](testing::ThreadMessage& m) {
    m.textLengthOverride = -3;
    m.text.clear();
  });
  add("TextPastEnd", kTextPastEnd,
      [](testing::ThreadMessage& m) { m.textLengthOverride = 30000; });
  add("NumberZero", kNumberNotPositive, [](testing::ThreadMessage& m) { m.number = 0; });
  add("ParentNegative", kParentNegative,
      [](testing::ThreadMessage& m) { m.parent = -4; });
  add("ParentIsSelf", kParentIsSelf, [](testing::ThreadMessage& m) { m.parent = 501; });
  add("ParentAbove", kParentAbove, [](testing::ThreadMessage& m) { m.parent = 600; });
  add("HourOutOfRange", kTimeOutOfRange,
      [](testing::ThreadMessage& m) { m.posted = stamp(0, 0, 24, 1, 1, 1996); });
  add("MonthOutOfRange", kDateOutOfRange,
      [](testing::ThreadMessage& m) { m.posted = stamp(0, 0, 9, 1, 13, 1996); });
  add("DayZero", kDayOrMonthZero,
      [](testing::ThreadMessage& m) { m.posted = stamp(0, 0, 9, 0, 3, 1996); });
  add("FlagsUnknown", kFlagsUnknownBits, [](testing::ThreadMessage& m) { m.flags = 5; });
  add("ControlInName", kControlInName,
      [](testing::ThreadMessage& m) { m.toName = "Al\nl"; });
  return cases;
}

void PrintTo(const SignCase& c, std::ostream* out) { *out << c.name; }

class ThreadSigns : public ::testing::TestWithParam<SignCase> {};

TEST_P(ThreadSigns, RecordShowsItsSignAndASoundOneNone) {
  testing::Thread thread;
  thread.messages = {soundRecord(), soundRecord(), GetParam().record};
  thread.messages[1].number = 502;
  thread.messages[1].parent = 501;
  std::string bytes = testing::buildThread(thread);
  Bytes file{bytes};
  ThreadLayout layout = walkThread(file);
  ASSERT_EQ(layout.records.size(), 3u);
  EXPECT_EQ(threadRecordSigns(file, layout.records[0].record.begin), 0u);
  EXPECT_EQ(threadRecordSigns(file, layout.records[1].record.begin), 0u);
  uint32_t signs = threadRecordSigns(file, layout.records[2].record.begin);
  EXPECT_NE(signs & (1u << GetParam().sign), 0u) << signs;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreadSigns, ::testing::ValuesIn(signCases()),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(ThreadSigns, TheGeneratedCorpusAndThePlainScanAgreeOnSoundFiles) {
  SoundItem item = buildThreadItem(3, 4);
  Bytes file{item.bytes};
  PlainScan scan = plainScan(file);
  ASSERT_EQ(scan.positions.size(), item.messages.size());
  for (size_t m = 0; m < item.messages.size(); ++m) {
    EXPECT_EQ(scan.positions[m], item.messages[m].record.begin);
    EXPECT_EQ(threadRecordSigns(file, scan.positions[m]), 0u);
  }
}

TEST(MailSigns, PartSizesThatDoNotFitTheFileAreSigns) {
  testing::Email mail;
  mail.subject = "Hello";
  mail.senderName = "Ann Lee";
  mail.to = {{"Bob", "B200"}};
  mail.parts = {{0, "Hi Bob,", std::nullopt}, {3, "", std::nullopt}};
  EXPECT_EQ(mailSigns(Bytes{testing::buildEmail(mail)}), 0u);
  mail.parts[0].sizeOverride = 400;
  EXPECT_NE(mailSigns(Bytes{testing::buildEmail(mail)}) & (1u << kMailTextsPastEnd), 0u);
  mail.parts[0].sizeOverride = -1;
  EXPECT_NE(mailSigns(Bytes{testing::buildEmail(mail)}) & (1u << kMailPartSizeNegative),
            0u);
  mail.parts[0].sizeOverride = 2;
  EXPECT_NE(mailSigns(Bytes{testing::buildEmail(mail)}) & (1u << kMailTrailingBytes), 0u);
}

}  // namespace
}  // namespace kestron::damage
