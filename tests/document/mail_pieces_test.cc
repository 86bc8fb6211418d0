// The pieces mail output is made of, each against a table of cases:
// encoded words, header folding, the address mapping, dates, format=flowed
// lines, quoted-printable lines and the mbox framing with its quoting.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mail/encoded_words.h"
#include "text/flowed_lines.h"
#include "mail/mail_body.h"
#include "mail/mail_addresses.h"
#include "mail/mail_dates.h"
#include "mail/mail_headers.h"
#include "text/screen_text.h"
#include "mail/mail_writer.h"
#include "mail/message_ids.h"
#include "mail/quoted_printable.h"
#include "index/record_append.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "text/line_filler.h"

namespace kestron {
namespace {

// A plain body: every byte printable ASCII, a TAB, an LF or a NUL marker,
// so that its filled lines are their own UTF-8 text.
bool isPlainBody(std::string_view body) {
  for (char c : body) {
    auto u = static_cast<unsigned char>(c);
    if (!(u >= 32 && u < 127) && u != '\t' && u != '\n' && u != 0) return false;
  }
  return true;
}

// Whether the filler, both ways, takes `body` as plain.
bool fillerTakesAsPlain(std::string_view body) {
  std::string scratch, wide, narrow;
  bool byWide = putFlowedBodyLines(body, 40, 5, scratch, wide, 0, false).has_value();
  bool byNarrow =
      putFlowedBodyLinesNarrow(body, 40, 5, scratch, narrow, 0, false).has_value();
  EXPECT_EQ(byWide, byNarrow) << "[" << body << "]";
  return byWide;
}

TEST(MailText, EveryByteBecomesTheCharacterTheScreenShowed) {
  struct Case {
    std::string bytes;
    std::string header;
    std::string body;
  };
  const Case cases[] = {
      {"plain text", "plain text", "plain text"},
      {"M\x81ller", "M\xC3\xBCller", "M\xC3\xBCller"},
      {"a\tb",
       "a\xE2\x97\x8B"
       "b",
       "a\tb"},
      {std::string("\0\x1b[\x7f", 4), "\xE2\x90\x80\xE2\x86\x90[\xE2\x8C\x82",
       "\xE2\x90\x80\xE2\x86\x90[\xE2\x8C\x82"},
      {"\r\n", "\xE2\x99\xAA\xE2\x97\x99", "\xE2\x99\xAA\xE2\x97\x99"},
      {"0123456789abcdef\xff", "0123456789abcdef\xC2\xA0", "0123456789abcdef\xC2\xA0"},
  };
  for (const Case& c : cases) {
    std::string header, body;
    appendMailText(c.bytes, header);
    appendBodyText(c.bytes, body);
    EXPECT_EQ(header, c.header) << c.bytes;
    EXPECT_EQ(body, c.body) << c.bytes;
  }
  EXPECT_TRUE(fillerTakesAsPlain(std::string("words, TAB\tLF\nand\0markers", 26)));
  EXPECT_FALSE(fillerTakesAsPlain(std::string(40, 'a') + "\x82"));
  EXPECT_FALSE(fillerTakesAsPlain(std::string(40, 'a') + "\r\n"));
  EXPECT_FALSE(fillerTakesAsPlain("\x1b"));
}

// The filler takes a body as plain when every byte is printable ASCII, a
// TAB, an LF or a NUL marker: every byte value, alone among letters at
// each place around the steps of its search (64 bytes, 32, 16, then one by
// one).
TEST(MailText, APlainBodyIsFoundWhereverItsOddByteIs) {
  const size_t lengths[] = {1, 15, 16, 17, 63, 64, 65, 127, 128, 130, 200};
  for (size_t length : lengths) {
    const size_t places[] = {0,  15, 16,  31,  32,  33,        63,
                             64, 65, 100, 127, 128, length - 1};
    EXPECT_TRUE(fillerTakesAsPlain(std::string(length, 'a')));
    for (size_t place : places) {
      if (place >= length) continue;
      for (int value = 0; value < 256; ++value) {
        std::string body(length, 'a');
        body[place] = static_cast<char>(value);
        const bool plain =
            (value >= 32 && value < 127) || value == 0 || value == '\t' || value == '\n';
        ASSERT_EQ(fillerTakesAsPlain(body), plain)
            << "byte " << value << " at " << place << " of " << length;
      }
    }
  }
}

// One pass copies a line and tells whether it was printable ASCII; any
// other line is written as its characters. Every length around the steps
// of the pass, with the odd byte at each end and in the middle.
TEST(MailText, ALineIsCopiedAndCheckedInOnePass) {
  const std::string odd[] = {"\x82", "\r", std::string(1, '\0'), "\t", "\x7f", "\x1f"};
  for (size_t length = 0; length <= 40; ++length) {
    const std::string plain(length, 'a');
    std::string copy(length, '-');
    EXPECT_TRUE(copyPrintableAscii(plain, copy.data())) << length;
    EXPECT_EQ(copy, plain);
    for (const std::string& byte : odd) {
      for (size_t at = 0; at < length; at += length / 2 + 1) {
        std::string line = plain;
        line.replace(at, 1, byte);
        copy.assign(length, '-');
        EXPECT_FALSE(copyPrintableAscii(line, copy.data())) << length << at;
        EXPECT_EQ(copy, line);
        std::string expected;
        appendBodyText(line, expected);
        std::string written(kLongestCharacter * length, '-');
        written.resize(
            static_cast<size_t>(putBodyText(line, written.data()) - written.data()));
        EXPECT_EQ(written, expected) << length << at;
      }
    }
  }
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  std::string expected;
  appendBodyText(every, expected);
  std::string written(kLongestCharacter * every.size(), '-');
  written.resize(
      static_cast<size_t>(putBodyText(every, written.data()) - written.data()));
  EXPECT_EQ(written, expected);
}

TEST(EncodedWords, WordsAreShortAndNeverCutACharacter) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"\xC3\xBC", {"=?utf-8?Q?=C3=BC?="}},
      {"ab", {"=?utf-8?Q?ab?="}},
      // A blank is "_"; what may not stand in a display name is "=XX".
      {"a b=_?.\"", {"=?utf-8?Q?a_b=3D=5F=3F=2E=22?="}},
      // 63 characters fill one word; a character that would not fit goes
      // whole into the next, and no word ends in padding.
      {std::string(60, 'a') + "\xC3\xBC",
       {"=?utf-8?Q?" + std::string(60, 'a') + "?=", "=?utf-8?Q?=C3=BC?="}},
      {"Herr " + std::string(38, 'x') + "M\xC3\xBCller",
       {"=?utf-8?Q?Herr_" + std::string(38, 'x') + "M=C3=BCller?="}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    appendEncodedWords(c.text, words);
    EXPECT_EQ(words, c.words) << c.text;
  }
  std::vector<std::string> words;
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "\xE2\x94\x80";
  appendEncodedWords(long_text, words);
  ASSERT_EQ(words.size(), 300u / 7 + 1);
  for (const std::string& word : words) {
    EXPECT_LE(word.size(), kEncodedWordLength);
    EXPECT_TRUE(word.starts_with("=?utf-8?Q?=E2=94=80")) << word;
  }
}

TEST(MailHeaders, FieldsFoldAtSpacesAndEncodeWhatCannotStand) {
  struct Case {
    std::string subject;
    std::string field;
  };
  const Case cases[] = {
      {"", "Subject:\n"},
      {"Pruning roses", "Subject: Pruning roses\n"},
      {"=?utf-8?B?QQ==?=", "Subject: =?utf-8?Q?=3D=3Futf-8=3FB=3FQQ=3D=3D=3F=3D?=\n"},
      {" lead", "Subject: =?utf-8?Q?_lead?=\n"},
      {"two  spaces", "Subject: =?utf-8?Q?two__spaces?=\n"},
      {std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c'),
       "Subject: " + std::string(30, 'a') + " " + std::string(30, 'b') + "\n " +
           std::string(30, 'c') + "\n"},
      // A word longer than a line stands alone on its line.
      {std::string(90, 'x') + " y", "Subject: " + std::string(90, 'x') + "\n y\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendTextField("Subject", c.subject, out);
    EXPECT_EQ(out, c.field) << c.subject;
  }
}

TEST(MailAddresses, EveryNameAndAddressMapsToAMailboxThatParses) {
  struct Case {
    std::string name;
    std::string address;
    std::string field;
  };
  const Case cases[] = {
      {"Ann Lee", "A100", "From: Ann Lee <A100@kestron.invalid>\n"},
      {"Ann Lee", "ann@example.com", "From: Ann Lee <ann@example.com>\n"},
      {"", "A100", "From: A100@kestron.invalid\n"},
      // An empty address is a group of the name without members.
      {"All", "", "From: All:;\n"},
      {"", "", "From: \"\":;\n"},
      {"Lee, Ann", "", "From: \"Lee, Ann\":;\n"},
      {"M\x81ller", "", "From: =?utf-8?Q?M=C3=BCller?= :;\n"},
      // No local part needs quotes: what is not atom text is "=XX".
      {"Lee, Ann", "76543,210", "From: \"Lee, Ann\" <76543=2C210@kestron.invalid>\n"},
      {"Ann \"Rose\" Lee", "a\"b\\c",
       "From: \"Ann \\\"Rose\\\" Lee\" <a=22b=5Cc@kestron.invalid>\n"},
      {"<x@y>;", "a;b<c>", "From: \"<x@y>;\" <a=3Bb=3Cc=3E@kestron.invalid>\n"},
      {"M\x81ller", "M\x81ller",
       "From: =?utf-8?Q?M=C3=BCller?= <M=81ller@kestron.invalid>\n"},
      {"=?utf-8?B?QQ==?=", "a=b",
       "From: =?utf-8?Q?=3D=3Futf-8=3FB=3FQQ=3D=3D=3F=3D?= <a=3Db@kestron.invalid>\n"},
      {"x", ".lead", "From: x <=2Elead@kestron.invalid>\n"},
      {"x", "a.b c", "From: x <a=2Eb=20c@kestron.invalid>\n"},
      // Our own domain in any case, and an address a reader would decode
      // as an encoded word, are mapped.
      {"x", "x@kestron.invalid", "From: x <x=40kestron=2Einvalid@kestron.invalid>\n"},
      {"x", "x@KESTRON.Invalid", "From: x <x=40KESTRON=2EInvalid@kestron.invalid>\n"},
      {"x", "=?utf-8?q?a=40b.c?=@example.com",
       "From: x <=3D?utf-8?q?a=3D40b=2Ec?=3D=40example=2Ecom@kestron.invalid>\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    HeaderField field("From", out);
    addMailbox(field, c.name, c.address);
    field.end();
    EXPECT_EQ(out, c.field) << c.name << " / " << c.address;
  }
  EXPECT_EQ(envelopeSenderOf("A100@kestron.invalid"), "A100@kestron.invalid");
  EXPECT_EQ(envelopeSenderOf("\"a b\"@kestron.invalid"), "MAILER-DAEMON");
  EXPECT_EQ(envelopeSenderOf(bareAddressOf("")), "MAILER-DAEMON");
  // Entries of a list, each ended by its comma.
  std::string out;
  HeaderField field("To", out);
  addMailbox(field, "All", "", ",");
  addMailbox(field, "Bob", "B200");
  field.end();
  EXPECT_EQ(out, "To: All:;, Bob <B200@kestron.invalid>\n");
}

// The hexadecimal digits of an ID hash over `fields`, behind `kind`.
std::string idHex(std::string_view kind, std::initializer_list<std::string_view> fields) {
  IdHash hash(kind);
  for (std::string_view field : fields) hash.add(field);
  std::string hex;
  hash.appendHex(hex);
  return hex;
}

TEST(MessageIds, EveryFieldGoesInBehindItsLength) {
  using namespace std::string_view_literals;
  // Values of the XXH3 128-bit hash made by another implementation
  // (Python's xxhash) of the same bytes: an empty kind is its length
  // alone, eight zero bytes; a long field takes the hash's other path.
  EXPECT_EQ(idHex("", {}), "2c0a8a99dc147d5445c3b49d035665b2");
  EXPECT_EQ(idHex("kind", {std::string(300, 'x')}), "879d6399bb15abda075bbfe440cd9dd4");
  // No byte moves a boundary between fields, a byte 0 neither.
  EXPECT_NE(idHex("k", {"ab", "c"}), idHex("k", {"a", "bc"}));
  EXPECT_NE(idHex("k", {"a\0"sv, "b"}), idHex("k", {"a", "\0b"sv}));
  EXPECT_NE(idHex("k", {"a", ""}), idHex("k", {"a"}));
  EXPECT_NE(idHex("k", {"x"}), idHex("j", {"x"}));
  // A copy goes on as the hash it was taken from.
  IdHash first("k");
  first.add("a");
  IdHash second = first;
  first.add("b");
  second.add("b");
  std::string a, b;
  first.appendHex(a);
  second.appendHex(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, idHex("k", {"a", "b"}));
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(MessageIds, AForumMessageIsNamedByItsForumSectionAndNumber) {
  const ForumIds ids("Gardening", "Roses");
  std::string message, thread, negative;
  ids.appendMessage(501, message);
  ids.appendThread("Pruning", thread);
  ids.appendMessage(-7, negative);
  EXPECT_EQ(message, "<501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>");
  EXPECT_EQ(thread, "<thread.73bdb9e55fd855857ade682af2c735c3@kestron.invalid>");
  EXPECT_TRUE(negative.starts_with("<-7.")) << negative;
  // Another forum or section with the same bytes in all, another number:
  // another ID each.
  std::string other;
  ForumIds("Gardenin", "gRoses").appendMessage(501, other);
  EXPECT_NE(other, message);
  other.clear();
  ForumIds("Roses", "Gardening").appendMessage(501, other);
  EXPECT_NE(other, message);
  other.clear();
  ids.appendMessage(502, other);
  EXPECT_NE(other.substr(5), message.substr(5));
}

TEST(MailDates, RealDatesStandAndOthersGiveWayToTheFallback) {
  auto stamp = [](int s, int mi, int h, int d, int mo, int y) {
    return StoreTimestamp{static_cast<uint8_t>(s),  static_cast<uint8_t>(mi),
                          static_cast<uint8_t>(h),  static_cast<uint8_t>(d),
                          static_cast<uint8_t>(mo), static_cast<uint8_t>(y - 1970)};
  };
  struct Case {
    StoreTimestamp stamp;
    StoreTimestamp fallback;
    std::string field;
    std::string envelope;
  };
  const StoreTimestamp sound = stamp(0, 7, 14, 5, 3, 1996);
  const StoreTimestamp none = stamp(0, 0, 0, 0, 0, 1970);
  const Case cases[] = {
      {sound, none, "Tue, 05 Mar 1996 14:07:00 -0000", "Tue Mar  5 14:07:00 1996"},
      {stamp(59, 59, 23, 29, 2, 2000), none, "Tue, 29 Feb 2000 23:59:59 -0000",
       "Tue Feb 29 23:59:59 2000"},
      {stamp(0, 0, 0, 29, 2, 1997), sound, "Tue, 05 Mar 1996 14:07:00 -0000",
       "Tue Mar  5 14:07:00 1996"},
      {stamp(0, 0, 25, 1, 1, 1996), sound, "Tue, 05 Mar 1996 14:07:00 -0000",
       "Tue Mar  5 14:07:00 1996"},
      {stamp(0, 0, 0, 1, 13, 1996), none, "Thu, 01 Jan 1970 00:00:00 -0000",
       "Thu Jan  1 00:00:00 1970"},
      {none, none, "Thu, 01 Jan 1970 00:00:00 -0000", "Thu Jan  1 00:00:00 1970"},
      {stamp(0, 0, 12, 31, 12, 2225), none, "Sat, 31 Dec 2225 12:00:00 -0000",
       "Sat Dec 31 12:00:00 2225"},
  };
  for (const Case& c : cases) {
    MailDate date = mailDateOf(c.stamp, c.fallback);
    std::string field, envelope;
    appendDateFieldText(date, field);
    appendEnvelopeDateText(date, envelope);
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(envelope, c.envelope);
  }
  // A year has four digits at least, however many it needs.
  struct YearCase {
    int year;
    std::string digits;
  };
  const YearCase years[] = {
      {999, "0999"}, {1000, "1000"}, {9999, "9999"}, {10000, "10000"}, {7, "0007"}};
  for (const YearCase& c : years) {
    MailDate date{c.year, 6, 15, 8, 9, 10};
    std::string field, envelope;
    appendDateFieldText(date, field);
    appendEnvelopeDateText(date, envelope);
    EXPECT_EQ(field.substr(4), " 15 Jun " + c.digits + " 08:09:10 -0000") << c.year;
    EXPECT_EQ(envelope.substr(3), " Jun 15 08:09:10 " + c.digits) << c.year;
  }
}

TEST(FlowedLines, BrokenLinesEndSoftAndStoredLineEndsStayHard) {
  struct Case {
    std::string body;
    int width;
    std::string lines;
  };
  const Case cases[] = {
      {"", 32, "\n"},
      {"one line", 32, "one line\n"},
      // A break at a blank keeps the blank and adds the soft space.
      {"The quick brown fox jumps over the lazy dog", 32,
       "The quick brown fox jumps over  \nthe lazy dog\n"},
      // A word cut at the line's end joins whole again.
      {std::string(40, 'w'), 32,
       std::string(32, 'w') + " \n" + std::string(8, 'w') + "\n"},
      // Stored line ends, trailing blanks of a stored line, an empty line.
      {"abc   \n\ndef\n", 32, "abc\n\ndef\n"},
      // Lines beginning with a blank, ">" or "From " are stuffed.
      {" indent\n>quote\nFrom here\nFromage", 32,
       "  indent\n >quote\n From here\nFromage\n"},
      // Every stored CR shows, one that ends a line too, which keeps the
      // blanks before it from making the line soft.
      {"a\r\nb\rc", 32,
       "a\xE2\x99\xAA\nb\xE2\x99\xAA"
       "c\n"},
      {"text  \r\nnext", 32, "text  \xE2\x99\xAA\nnext\n"},
      // A break behind a blank and a removed code keeps the blank.
      {std::string(28, 'x') + " " + std::string(2, '\0') + "yyyyyy", 32,
       std::string(28, 'x') + "  \nyyyyyy\n"},
      // Broken lines of blanks, of a TAB, of removed codes only keep their
      // columns, and begin with the stuffing space.
      {"ab" + std::string(70, ' ') + "cd", 32,
       "ab" + std::string(31, ' ') + "\n " + std::string(33, ' ') + "\n " +
           std::string(8, ' ') + "cd\n"},
      {"\t" + std::string(30, 'w'), 32,
       std::string(7, ' ') + "\n" + std::string(30, 'w') + "\n"},
      {std::string(2, '\0') + std::string(40, 'v'), 32,
       "  \n" + std::string(32, 'v') + " \n" + std::string(8, 'v') + "\n"},
      // "From" broken behind its blank begins "From " as written.
      {"From " + std::string(40, 'f'), 32,
       " From  \n" + std::string(32, 'f') + " \n" + std::string(8, 'f') + "\n"},
      {"From\nFrom", 32, "From\nFrom\n"},
      // Written "-- ", a broken line would read as a signature mark: the
      // next line goes on in it.
      {"--" + std::string(2, '\0') + std::string(40, 'y'), 32,
       "--" + std::string(32, 'y') + " \n" + std::string(8, 'y') + "\n"},
      // The signature mark keeps its space.
      {"text\n-- \nAnn", 32, "text\n-- \nAnn\n"},
      {"caf\x82 ol\x82", 32, "caf\xC3\xA9 ol\xC3\xA9\n"},
      // A body that ends in a blank ends with a hard line.
      {"ends in a blank ", 32, "ends in a blank\n"},
      {"a b ", 3, "a b\n"},
      // A break that used up more blanks than are written at once.
      {"ab" + std::string(30, ' ') + "cd", 32, "ab" + std::string(31, ' ') + "\ncd\n"},
      // A line with a TAB is built apart from the body.
      {"\tx\xFFy z", 32, "      x\xC2\xA0y z\n"},
  };
  for (const Case& c : cases) {
    std::string scratch, out;
    appendFlowedLines(c.body, c.width, 5, scratch, out);
    EXPECT_EQ(out, c.lines) << c.body;
    // Written into room kept from an earlier, longer body, the lines are
    // the same and the bytes behind them are left alone, but for the up
    // to 16 blanks the filler may put down past the end.
    std::string room(3000, '#');
    size_t end = putFlowedLines(c.body, c.width, 5, scratch, room, 0);
    EXPECT_EQ(room.substr(0, end), c.lines) << c.body;
    EXPECT_EQ(room.size(), 3000u);
    EXPECT_EQ(room.find_first_not_of('#', end + 16), std::string::npos);
  }
}

// The flowed lines of a plain body as the filler makes them going through
// the whole body (with 32-byte vectors where the processor has them, and
// with 16-byte ones) against the same lines made one at a time, the way
// every body can take: byte for byte, with both line ends, written from a
// position inside kept room without a byte in front of them or behind
// them changed, and into room that has to grow.
std::string flowedOneAtATime(const std::string& body, int width,
                             std::string_view lineEnd) {
  std::string scratch, room;
  size_t end = putFlowedLinesOfAnyBody(body, width, 5, scratch, room, 0, lineEnd);
  return room.substr(0, end);
}

void expectFlowedBodyLinesAsOneAtATime(const std::string& body, int width) {
  for (bool crLf : {false, true}) {
    const std::string_view lineEnd = crLf ? "\r\n" : "\n";
    const std::string expected = flowedOneAtATime(body, width, lineEnd);
    {
      // Made from the bytes each line used, as a line holding a stored byte
      // 0 is made, the lines are the filler's.
      std::string scratch, room;
      size_t made =
          putFlowedLinesFromUsedBytes(body, width, 5, scratch, room, 0, lineEnd);
      ASSERT_EQ(room.substr(0, made), expected)
          << "width " << width << " body [" << body << "] from the bytes used";
    }
    // Whichever way putFlowedLines takes, its lines are these.
    std::string scratch, room;
    size_t made = putFlowedLines(body, width, 5, scratch, room, 0, lineEnd);
    ASSERT_EQ(room.substr(0, made), expected)
        << "width " << width << " body [" << body << "]";
    for (bool narrow : {false, true}) {
      auto put = narrow ? putFlowedBodyLinesNarrow : putFlowedBodyLines;
      // Kept room, large enough: nothing outside the lines is written.
      std::string kept(7 + 6 * body.size() + 400, '#');
      std::optional<size_t> end = put(body, width, 5, scratch, kept, 7, crLf);
      // The filler tells a body that is not plain.
      ASSERT_EQ(end.has_value(), isPlainBody(body))
          << "width " << width << (narrow ? " narrow" : "") << " body [" << body << "]";
      if (!end) continue;
      ASSERT_EQ(kept.substr(7, *end - 7), expected)
          << "width " << width << (crLf ? " CR LF" : " LF") << (narrow ? " narrow" : "")
          << " body [" << body << "]";
      EXPECT_EQ(kept.find_first_not_of('#'), size_t{7});
      EXPECT_EQ(kept.find_first_not_of('#', *end), std::string::npos);
      EXPECT_EQ(kept.size(), 7 + 6 * body.size() + 400);
      // Room too small for the first line.
      std::string small(3, '#');
      end = put(body, width, 5, scratch, small, 3, crLf);
      ASSERT_TRUE(end.has_value());
      ASSERT_EQ(small.substr(0, 3), "###");
      ASSERT_EQ(small.substr(3, *end - 3), expected)
          << "width " << width << " body [" << body << "] in growing room";
    }
  }
}

TEST(FlowedLines, BodiesFilledWholeAreTheLinesMadeOneAtATime) {
  const std::string nul(1, '\0');
  const std::string run = "The quick brown fox jumps over the lazy dog. ";
  std::string paragraphs;
  for (int k = 0; k < 300; ++k) {
    paragraphs +=
        std::string(static_cast<size_t>(k % 23 + 1), 'p') + (k % 17 == 0   ? "\n"
                                                             : k % 29 == 0 ? "\n\n"
                                                                           : "  ");
  }
  const std::string cases[] = {
      "",
      " ",
      "\n",
      "\n\n\n",
      "word",
      "ends in a blank ",
      "ends in blanks   ",
      "ends in an LF\n",
      // Stuffing: a blank, ">" or "From " in front; "From" alone or
      // "Fromage" needs none.
      " indent\n>quote\nFrom here\nFrom\nFromage\nFrom",
      std::string(40, ' ') + "x",
      ">" + run + run + ">" + run,
      "From " + run + "From " + run + "From " + run,
      // The signature mark, stored, at the body's end, and lookalikes.
      "text\n-- \nAnn",
      "text\n-- ",
      "text\n--\n--  \n-- x\n---\n",
      // Words longer than the line, cut at its end.
      std::string(200, 'w'),
      std::string(64, 'w') + " " + std::string(65, 'w') + " " + std::string(32, 'w'),
      // Blanks a break used up, more than sixteen.
      "ab" + std::string(30, ' ') + "cd" + std::string(70, ' ') + "ef",
      // TABs and NUL markers: lines built apart from the body.
      "\tx y\n\t\t" + run + "\t" + run,
      "a" + nul + "b c" + std::string(40, ' ') + "d" + nul + nul + run + run,
      nul + run + nul,
      run + run + run,
      run + run + run + "\n" + run,
      paragraphs,
      // Bodies that are not plain, their odd byte in a run, behind a TAB
      // or a NUL marker, or at the body's end.
      run + run + "\x82" + run,
      run + "\r\n" + run,
      "\tab\x7f" + run,
      "a" + nul + "\x01" + run,
      paragraphs + "\xff",
      "\x1a",
  };
  const int widths[] = {1,  2,  3,  4,  5,  7,  15, 16, 17,  31,
                        32, 33, 40, 63, 64, 65, 79, 80, 132, 300};
  for (const std::string& body : cases) {
    for (int width : widths) expectFlowedBodyLinesAsOneAtATime(body, width);
  }
}

TEST(FlowedLines, GeneratedBodiesFilledWholeAreTheLinesMadeOneAtATime) {
  // Pieces that matter to the lines, put together in a fixed sequence.
  const std::string pieces[] = {"a", "word", "longerword", " ", "  ", "\n", "\n\n", "\t",
                                std::string(1, '\0'), ">", "From ", "From", "-- ", "--",
                                "-", "F", std::string(37, 'x'), std::string(70, ' '),
                                // Rarely, a byte that is not plain.
                                "\x82", "\r"};
  std::mt19937 choose(17);
  for (int round = 0; round < 400; ++round) {
    std::string body;
    const auto count = static_cast<int>(choose() % 120);
    for (int k = 0; k < count; ++k) {
      // Words and single blanks most of the time, as typed text has them.
      const auto pick = static_cast<size_t>(choose() % 40);
      body += pick < 22                            ? pieces[pick % 3] + " "
              : pick + 2 < 40 || choose() % 8 == 0 ? pieces[pick % std::size(pieces)]
                                                   : std::string("y");
    }
    const int width = static_cast<int>(1 + choose() % 140);
    expectFlowedBodyLinesAsOneAtATime(body, width);
  }
}

// A body lent where it lies gives the lines a copy of it gives, whatever
// the markup step does to it, and comes back byte for byte as it was; the
// renderer goes on from body to body either way.
std::string renderedBodies(const std::vector<std::string>& bodies,
                           const TextSettings& settings, MailFraming framing, bool lent) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    MailBodyRenderer renderer(settings);
    std::string copy;
    for (const std::string& body : bodies) {
      BodyPart part;
      std::string fields;
      if (lent) {
        std::string where = body;
        renderer.renderLent(where, part);
        appendPartFields(part, fields);
        mail.lines(fields, false);
        renderer.writeLentLines(part, mail);
        EXPECT_EQ(where, body) << "the lent body changed";
      } else {
        copy = body;
        renderer.renderSingle(copy, part);
        appendPartFields(part, fields);
        mail.lines(fields, false);
        renderer.writeLines(copy, part, mail);
      }
      mail.end();
    }
  }
  return host.files["OUT"];
}

TEST(MailBody, ALentBodyGivesTheLinesOfACopyAndComesBackAsItWas) {
  const std::string run = "The quick brown fox jumps over the lazy dog. ";
  std::string longText;
  while (longText.size() < 70000)
    longText += run + (longText.size() % 7 == 0 ? "\n" : "");
  // An "@" among the last three bytes of the first chunk.
  std::string seam = longText.substr(0, 32765) + "@l" + longText.substr(0, 2000);
  const std::vector<std::string> bodies = {
      "",
      run + run + run,
      "@lwide now " + run + run,
      "bold@b\x01 here, @@ kept, @bx not a code " + run,
      "caf\x82 " + run + "\r\n" + run,
      longText.substr(0, 40000),
      seam,
      longText,
      std::string("@b", 2),
  };
  for (int width : {0, 32, 79}) {
    for (MailFraming framing : {MailFraming::Mailbox, MailFraming::MessageFile}) {
      const TextSettings settings{ItemType::ForumThread, static_cast<int16_t>(width), 5};
      EXPECT_EQ(renderedBodies(bodies, settings, framing, true),
                renderedBodies(bodies, settings, framing, false))
          << "width " << width;
    }
  }
}

TEST(FlowedLines, StoredLinesStayAsStored) {
  struct Case {
    std::string body;
    std::string lines;
  };
  const Case cases[] = {
      {"", ""},
      {"a\nb", "a\nb\n"},
      {"a\r\nb\n", "a\xE2\x99\xAA\nb\n"},
      {std::string("a\0b\tc   \n", 9), "ab\tc   \n"},
      {"\n\n", "\n\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendStoredLines(c.body, out);
    EXPECT_EQ(out, c.lines) << c.body;
  }
  // A stored byte 0 shows as the sign for a null; the markup step's go.
  const std::string body("a\0b\0c\n\0", 7);
  std::vector<uint32_t> stored;
  findStoredNuls(body, stored);
  EXPECT_EQ(stored, (std::vector<uint32_t>{1, 3, 6}));
  const std::vector<uint32_t> own = {1, 6};
  std::string out;
  appendStoredLines(body, out, own);
  EXPECT_EQ(out,
            "a\xE2\x90\x80"
            "bc\n\xE2\x90\x80\n");
}

// A stored byte 0 in a filled body shows as the sign for a null, where it
// stands among the words (it takes no column, as in a document), while
// the bytes 0 of removed codes vanish; a line holding one is made from the
// bytes it used.
TEST(FlowedLines, StoredBytesZeroShowAndRemovedCodesVanish) {
  const std::string null = "\xE2\x90\x80";
  struct Case {
    std::string body;
    std::vector<uint32_t> stored;
    std::string lines;
  };
  const Case cases[] = {
      {std::string("a\0b c\0", 6), {1}, "a" + null + "b c\n"},
      {std::string("\0", 1), {0}, null + "\n"},
      // Behind the blank of a break: the sign is a character, the soft
      // blank follows it.
      {std::string(28, 'x') + " " + std::string(1, '\0') + "yyyyyy",
       {29},
       std::string(28, 'x') + " " + null + " \nyyyyyy\n"},
      {"\tx" + std::string(1, '\0') + "\ty", {2}, "      x" + null + "    y\n"},
  };
  for (const Case& c : cases) {
    std::string scratch, out;
    appendFlowedLines(c.body, 32, 5, scratch, out, c.stored);
    EXPECT_EQ(out, c.lines) << c.body;
  }
}

TEST(QuotedPrintable, LinesStayWithin76AndDecodeBack) {
  struct Case {
    std::string lines;
    std::string encoded;
  };
  const Case cases[] = {
      {"plain\n", "plain\n"},
      {"a=b\n", "a=3Db\n"},
      {"end \n", "end=20\n"},
      {"tab\t\n", "tab=09\n"},
      {"\xC3\xBC\n", "=C3=BC\n"},
      {std::string(80, 'x') + "\n",
       std::string(75, 'x') + "=\n" + std::string(5, 'x') + "\n"},
      {std::string(76, 'x') + "\n", std::string(76, 'x') + "\n"},
      {std::string(74, 'x') + "==\n", std::string(74, 'x') + "=\n=3D=3D\n"},
      {"\n", "\n"},
      // No written line begins "From " behind any ">".
      {"From x\n", "=46rom x\n"},
      {">>From x\n", "=3E>From x\n"},
      {"Fromage\n>From\n", "Fromage\n>From\n"},
      {std::string(75, 'x') + "From y\n", std::string(75, 'x') + "=\n=46rom y\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendQuotedPrintable(c.lines, out);
    EXPECT_EQ(out, c.encoded) << c.lines;
  }
}

// What a mail writer of `framing` leaves in a file for `lines`.
std::string framed(MailFraming framing, std::string_view lines) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    mail.begin("A100@kestron.invalid", MailDate{1996, 3, 5, 14, 7, 0});
    mail.lines(lines);
    mail.end();
  }
  return host.files["OUT"];
}

// The lines of `body` filled at `width` and written by a mail writer of
// `framing` with its line ends, behind an open line already in the
// channel's buffer.
std::string writtenFlowed(MailFraming framing, std::string_view body, int width) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    out.prompt("open ");
    // Room kept from an earlier, longer body.
    std::string scratch, room(3000, '#');
    mail.flowedLines(body, width, 5, scratch, room);
    out.prompt("after");
  }
  return host.files["OUT"];
}

TEST(MailWriter, FlowedLinesMadeWithTheFramingsLineEndsAreTheLinesFramed) {
  struct Case {
    std::string body;
    int width;
  };
  std::string paragraphs;
  for (int k = 0; k < 4000; ++k) {
    paragraphs +=
        std::string(static_cast<size_t>(k % 97), 'p') + (k % 5 == 0 ? "\n" : " ");
  }
  // Control bytes take three bytes each: one line needs more room than the
  // channel's whole buffer, and more than most bodies are given at once.
  const std::string wide(30000, '\x01');
  const Case cases[] = {
      {"", 32},
      {"The quick brown fox jumps over the lazy dog", 32},
      {" indent\n>quote\nFrom here\nFromage\r\nb\rc\n-- \nAnn", 32},
      // Plain bodies, their lines copied as they are: stuffing, the
      // signature mark, TABs and NUL markers, blanks a break used up.
      {" indent\n>quote\nFrom here\nFromage\ntext\n-- \nAnn", 32},
      {std::string("\tx y\na\0b c") + std::string(40, ' ') + "d", 12},
      {"ab" + std::string(30, ' ') + "cd\t\x82x", 32},
      // Lines that fill several buffers.
      {paragraphs, 79},
      // A line longer than the buffer, alone and among others.
      {wide, 32767},
      {"before\n" + wide + "\nafter " + paragraphs, 32767},
  };
  for (const Case& c : cases) {
    std::string scratch, lines;
    appendFlowedLines(c.body, c.width, 5, scratch, lines);
    std::string crlf;
    for (char byte : lines)
      crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    EXPECT_EQ(writtenFlowed(MailFraming::Mailbox, c.body, c.width),
              "open " + lines + "after")
        << c.body.substr(0, 60);
    EXPECT_EQ(writtenFlowed(MailFraming::MessageFile, c.body, c.width),
              "open " + crlf + "after")
        << c.body.substr(0, 60);
  }
}

TEST(MailWriter, MboxLinesAreQuotedAndMessageFilesEndInCrLf) {
  struct Case {
    std::string lines;
    std::string mbox;
  };
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"From x\n", ">From x\n"},
      {">From x\n>>From y\nFromage\n From z\n",
       ">>From x\n>>>From y\nFromage\n From z\n"},
      {"x From y\n", "x From y\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(framed(MailFraming::Mailbox, c.lines),
              "From A100@kestron.invalid Tue Mar  5 14:07:00 1996\n" + c.mbox + "\n");
  }
  EXPECT_EQ(framed(MailFraming::MessageFile, "From x\nb\n"), "From x\r\nb\r\n");
  // Many lines, longer together than the part the writer frames at a
  // time, each framed as if it were alone.
  std::string lines, mbox, file;
  for (int k = 0; k < 3000; ++k) {
    std::string line = k % 7 == 0 ? "From " + std::to_string(k)
                                  : std::string(static_cast<size_t>(k % 23), 'y');
    lines += line + "\n";
    mbox += (k % 7 == 0 ? ">" : "") + line + "\n";
    file += line + "\r\n";
  }
  EXPECT_EQ(framed(MailFraming::Mailbox, lines),
            "From A100@kestron.invalid Tue Mar  5 14:07:00 1996\n" + mbox + "\n");
  EXPECT_EQ(framed(MailFraming::MessageFile, lines), file);
}

TEST(RecordAppend, ARecordGoesWholeBehindAnEmptyLineOrNotAtAll) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"", "From r\n\n"},
      {"x\n\n", "x\n\nFrom r\n\n"},
      {"x\n", "x\n\nFrom r\n\n"},
      {"x", "x\n\nFrom r\n\n"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.addFile("BOX", c.before);
    std::unique_ptr<AppendedFile> box = host.appendFile("BOX").file;
    RecordAppend record(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
    record.write("From r\n");
    record.write("\n");
    EXPECT_TRUE(record.close());
    EXPECT_EQ(host.files["BOX"], c.after);
  }
  // A disk without room for the whole record keeps the file as it was.
  MemoryHost host;
  host.addFile("BOX", "old\n\n");
  host.faults["BOX"].writeLimit = 5;
  std::unique_ptr<AppendedFile> box = host.appendFile("BOX").file;
  RecordAppend record(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
  record.write(std::string(100, 'x'));
  EXPECT_FALSE(record.close());
  EXPECT_EQ(host.files["BOX"], "old\n\n");
  // A record given up leaves nothing.
  RecordAppend dropped(*box, host.scratchFile("BOX").file, RecordStart::AfterEmptyLine);
  dropped.write("From r\n");
  dropped.discard();
  EXPECT_TRUE(dropped.close());
  EXPECT_EQ(host.files["BOX"], "old\n\n");
}

}  // namespace
}  // namespace kestron
