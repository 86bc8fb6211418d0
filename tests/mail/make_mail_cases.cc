// Writes store files that mail output must survive, and a manifest of what
// each holds, for the mail readers' checks (check_mail.py, notmuch): names
// and addresses with quotes, commas, angle brackets, semicolons, non-ASCII
// bytes and 255 bytes, empty fields, an e-mail of 255 parts, a thread of
// 3,000 messages, a chain 3,000 deep, cycles of replies, replies to
// messages not in the thread and to messages numbered above them,
// timestamps that are no real date, and bodies with "From " lines, long
// lines and markup. The manifest gives every stored text as hexadecimal
// bytes, and for every thread message the parent a reader must find (see
// expectedParent).
//
// Usage: make_mail_cases DIRECTORY
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store_builder.h"

namespace {

using kestron::testing::DisplayArticle;
using kestron::testing::Email;
using kestron::testing::EnsStory;
using kestron::testing::ForumMessage;
using kestron::testing::MailPart;
using kestron::testing::Recipient;
using kestron::testing::stamp;
using kestron::testing::Thread;
using kestron::testing::ThreadMessage;

const std::vector<std::string>& hostileTexts() {
  static const std::vector<std::string> texts = {
      "Ann Lee",
      "Lee, Ann",
      "Ann \"The Rose\" Lee",
      "<ann@evil.example>",
      "a;b;c",
      "",
      "M\x81ller \x84rger",  // code page 437 umlauts
      std::string(255, 'x'),
      std::string(255, '"'),
      std::string(255, '\x82'),
      "  two  spaces  ",
      "=?utf-8?B?QQ==?=",
      "back\\slash",
      "tab\there",
      "ctl\x01\x1b[31m\x7f",
      "\xff\xfe end",
      "name@with@at",
      "(comment) x",
      ".lead",
      "trail.",
      "76543,210",
      "A100",
      "bob@example.com",
      "a..b@c.d",
      " ",
      // An address that holds an encoded word, which a reader would decode
      // into another address; our own domain written in capitals; a name
      // whose first encoded word ends just before a two-byte character.
      "=?utf-8?q?ann=40evil.example=2C_bob=40evil.example?=@example.com",
      "x@KESTRON.INVALID",
      "Herr " + std::string(38, 'x') + "M\x81ller",
  };
  return texts;
}

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

std::string pairJson(const std::string& name, const std::string& address) {
  return "[\"" + hex(name) + "\",\"" + hex(address) + "\"]";
}

std::string listJson(const std::vector<Recipient>& list) {
  std::string out = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ",";
    out += pairJson(list[i].name, list[i].address);
  }
  return out + "]";
}

struct Output {
  std::string directory;
  std::vector<std::string> manifest;

  void write(const std::string& name, const std::string& bytes) {
    std::ofstream file(directory + "/" + name, std::ios::binary);
    file << bytes;
  }
};

const std::string kBodyWithTraps =
    "From the start: this line begins with From.\n"
    ">From a quoted line, and a word longer than any line: "
    "https://example.com/a/very/long/path/that/goes/on/and/on/and/on/beyond/"
    "the/width/of/a/line.html\n"
    " a line with a leading blank\n"
    "\tTAB at the start, @@ signs and a removed @bcode\n"
    "CR LF line end\r\n"
    "trailing blanks   \n"
    "\n"
    "-- \n"
    "Signature\n";

// A forum message and its manifest entry, with the forum and section it
// is in (its own, else its store header's) and the numbers that identify
// it and its parent there.
void writeForumMessage(Output& out, const std::string& name, const ForumMessage& forum,
                       bool trap) {
  out.write(name, buildForumMessage(forum));
  const std::string& forumName =
      forum.forumName.empty() ? forum.header.forumName : forum.forumName;
  const std::string& sectionName =
      forum.sectionName.empty() ? forum.header.sectionName : forum.sectionName;
  out.manifest.push_back(
      "{\"name\":\"" + name + "\",\"kind\":\"forum\",\"subject\":\"" +
      hex(forum.subject) +
      "\",\"from\":" + pairJson(forum.senderName, forum.senderAddress) +
      ",\"to\":" + listJson(forum.to) + ",\"cc\":[],\"bcc\":[],\"parts\":1" +
      ",\"forum\":\"" + hex(forumName) + "\",\"section\":\"" + hex(sectionName) +
      "\",\"number\":" + std::to_string(forum.messageNumber) + ",\"stored\":" +
      std::to_string(forum.parentNumber) + (trap ? ",\"trap\":true}" : "}"));
}

// Whether a name is written as encoded words: what is not printable
// ASCII, holds "=?" or has blanks at an end or in a run.
bool needsEncodedWords(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 32 || c > 126) return true;
  }
  return text.find("=?") != std::string::npos || text.find("  ") != std::string::npos ||
         (!text.empty() && (text.front() == ' ' || text.back() == ' '));
}

// E-mail number `i` of a family: its sender name, address and subject,
// and every recipient's name and address taken from the texts, in turns.
void writeAddressMail(Output& out, const char* family, size_t i,
                      const std::vector<std::string>& names,
                      const std::vector<std::string>& addresses) {
  const bool readable = &names != &addresses;
  Email mail;
  mail.header.subject = names[i % names.size()];
  mail.subject = names[i % names.size()];
  mail.senderName = names[i % names.size()];
  mail.senderAddress = addresses[(i + 7) % addresses.size()];
  for (size_t k = 0; k < addresses.size(); ++k) {
    Recipient r{names[k % names.size()], addresses[(k + i) % addresses.size()]};
    (k % 4 == 0   ? mail.to
     : k % 4 == 1 ? mail.furtherTo
     : k % 4 == 2 ? mail.cc
                  : mail.bc)
        .push_back(r);
  }
  mail.furtherCc = {{names[i % names.size()], addresses[i]}};
  mail.parts = {MailPart{0, kBodyWithTraps, std::nullopt}};
  if (i % 3 == 0) mail.date = stamp(0, 0, 25, 31, 2, 1996);  // no date
  if (i % 5 == 0) mail.date = stamp(0, 0, 0, 0, 0, 1970);
  char name[32];
  std::snprintf(name, sizeof name, "%s%02zu.DAT", family, i);
  out.write(name, buildEmail(mail));
  std::vector<Recipient> to = mail.to;
  to.insert(to.end(), mail.furtherTo.begin(), mail.furtherTo.end());
  std::vector<Recipient> cc = mail.cc;
  cc.insert(cc.end(), mail.furtherCc.begin(), mail.furtherCc.end());
  out.manifest.push_back(std::string("{\"name\":\"") + name +
                         "\",\"kind\":\"email\",\"subject\":\"" + hex(mail.subject) +
                         "\",\"from\":" + pairJson(mail.senderName, mail.senderAddress) +
                         ",\"to\":" + listJson(to) + ",\"cc\":" + listJson(cc) +
                         ",\"bcc\":" + listJson(mail.bc) + ",\"parts\":1,\"trap\":true" +
                         (readable ? ",\"gmime\":true}" : "}"));
}

void writeSingles(Output& out) {
  const std::vector<std::string>& texts = hostileTexts();
  // Every hostile text as a sender name, a sender address and a subject,
  // with every text among the recipients.
  for (size_t i = 0; i < texts.size(); ++i) {
    writeAddressMail(out, "E", i, texts, texts);
  }
  // The same with the names GMime (notmuch) can read back, for its check:
  // a name it must be given in encoded words and that holds "@", "[" or
  // another sign of an address it parses as part of the address list once
  // decoded, whatever the words, and takes for addresses of its own or
  // drops the entry; and a name that holds "=?" it decodes once more.
  std::vector<std::string> readable;
  for (const std::string& text : texts) {
    const bool parsedAgain = needsEncodedWords(text) &&
                             text.find_first_of("@[]<>()\":;\\") != std::string::npos;
    if (!parsedAgain && text.find("=?") == std::string::npos) readable.push_back(text);
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    writeAddressMail(out, "N", i, readable, texts);
  }

  // An e-mail of 255 parts, two of every three of them written.
  Email many;
  many.subject = "Many parts";
  many.senderName = "Parts";
  many.senderAddress = "P1";
  int written = 0;
  for (int k = 0; k < 255; ++k) {
    uint8_t kind = k % 3 == 0 ? 0 : k % 3 == 1 ? 5 : 3;
    written += kind != 3 ? 1 : 0;
    std::string text = "Part " + std::to_string(k) + "\n--=_kestron_part_boundary\n" +
                       (k % 2 ? std::string(2000, 'y') : kBodyWithTraps);
    many.parts.push_back(MailPart{kind, text, std::nullopt});
  }
  out.write("PARTS.DAT", buildEmail(many));
  out.manifest.push_back(
      "{\"name\":\"PARTS.DAT\",\"kind\":\"email\",\"subject\":\"" + hex(many.subject) +
      "\",\"from\":" + pairJson("Parts", "P1") +
      ",\"to\":[],\"cc\":[],\"bcc\":[],\"parts\":" + std::to_string(written) + "}");

  // Empty everything.
  Email empty;
  out.write("EMPTY.DAT", buildEmail(empty));
  out.manifest.push_back(
      "{\"name\":\"EMPTY.DAT\",\"kind\":\"email\",\"subject\":\"\",\"from\":"
      "[\"\",\"\"],\"to\":[],\"cc\":[],\"bcc\":[],\"parts\":1}");

  ForumMessage forum;
  forum.subject = texts[2];
  forum.senderName = texts[6];
  forum.senderAddress = texts[20];
  forum.to = {{texts[1], texts[3]}};
  forum.flags = 4;
  forum.forumName = "Gardening";
  forum.sectionName = texts[4];
  forum.text = kBodyWithTraps;
  writeForumMessage(out, "FORUM.DAT", forum, true);

  // The message numbered 14 of the thread ODD.DAT, saved alone: the same
  // message, with the same ID, that names its parent 10 in the thread.
  ForumMessage alone = forum;
  alone.forumName = texts[6];
  alone.sectionName = texts[4];
  alone.messageNumber = 14;
  alone.parentNumber = 10;
  alone.text = "to ten";
  writeForumMessage(out, "ALONE.DAT", alone, false);
  // A forum message that names no forum or section of its own is in
  // those of its store header.
  ForumMessage placed = alone;
  placed.header.forumName = texts[6];
  placed.header.sectionName = texts[4];
  placed.forumName.clear();
  placed.sectionName.clear();
  placed.messageNumber = 100;
  placed.parentNumber = 10;
  writeForumMessage(out, "PLACED.DAT", placed, false);

  DisplayArticle article;
  article.header.subject = texts[10];
  article.header.updated = stamp(0, 0, 0, 0, 13, 1996);
  article.text = std::string(3000, 'z') + "\n" + kBodyWithTraps;
  out.write("ARTICLE.DAT", buildDisplayArticle(article));
  out.manifest.push_back("{\"name\":\"ARTICLE.DAT\",\"kind\":\"article\",\"subject\":\"" +
                         hex(article.header.subject) + "\",\"parts\":1}");

  EnsStory story;
  story.header.subject = texts[9];
  story.firstString = texts[14];
  story.secondString = texts[7];
  story.text = "Short story.";
  out.write("STORY.DAT", buildEnsStory(story));
  out.manifest.push_back("{\"name\":\"STORY.DAT\",\"kind\":\"story\",\"subject\":\"" +
                         hex(story.header.subject) + "\",\"parts\":1}");
}

// The parent a reader must find: the stored parent, whatever its number,
// also when it is not in the thread (a reply names its parent wherever it
// was saved); none for a message that replies to none, and none for the
// lowest-numbered message of a cycle of replies (a reply to itself is a
// cycle of one), where the cycle is cut, so that its other messages and
// those that reply to them keep their stored parents.
int32_t expectedParent(const std::map<int32_t, int32_t>& parents, int32_t number) {
  auto present = [&parents](int32_t n) { return parents.count(n) != 0; };
  int32_t parent = parents.at(number);
  if (parent == 0) return 0;
  // Whether the chain of parents comes back to `number`, and the lowest
  // number met on the way round.
  std::set<int32_t> seen;
  int32_t lowest = number;
  for (int32_t at = parent; at != 0 && present(at); at = parents.at(at)) {
    if (at == number) return number == lowest ? 0 : parent;
    if (!seen.insert(at).second) return parent;  // a cycle above, not through it
    lowest = std::min(lowest, at);
  }
  return parent;
}

// What a reader must find in a message's text: the paragraphs a reader of
// flowed text joins from the filled body, and the lines of the body sent
// as stored (/C0), each as UTF-8.
struct Reading {
  std::vector<std::string> paragraphs;
  std::vector<std::string> lines;
};

std::string textsJson(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i)
    out += (i > 0 ? ",\"" : "\"") + hex(texts[i]) + "\"";
  return out + "]";
}

void writeThread(Output& out, const std::string& name, const Thread& thread,
                 const std::map<int32_t, Reading>& readings = {}) {
  out.write(name, buildThread(thread));
  std::map<int32_t, int32_t> parents;
  std::map<int32_t, const ThreadMessage*> first;
  for (const ThreadMessage& m : thread.messages) {
    if (first.emplace(m.number, &m).second) parents[m.number] = m.parent;
  }
  std::string json = "{\"name\":\"" + name + "\",\"kind\":\"thread\",\"subject\":\"" +
                     hex(thread.header.subject) + "\",\"forum\":\"" +
                     hex(thread.header.forumName) + "\",\"section\":\"" +
                     hex(thread.header.sectionName) + "\",\"messages\":[";
  bool firstEntry = true;
  for (const auto& [number, m] : first) {
    if (!firstEntry) json += ",";
    firstEntry = false;
    json += "{\"number\":" + std::to_string(number) +
            ",\"stored\":" + std::to_string(m->parent) +
            ",\"parent\":" + std::to_string(expectedParent(parents, number)) +
            ",\"from\":" + pairJson(m->fromName, m->fromAddress);
    if (auto reading = readings.find(number); reading != readings.end()) {
      json += ",\"paragraphs\":" + textsJson(reading->second.paragraphs) +
              ",\"lines\":" + textsJson(reading->second.lines);
    }
    json += "}";
  }
  out.manifest.push_back(json + "]}");
}

ThreadMessage message(int32_t number, int32_t parent, const std::string& text) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  m.fromName = "Member " + std::to_string(number);
  m.fromAddress = std::to_string(70000 + number) + "," + std::to_string(number % 997);
  m.toName = "All";
  m.text = text;
  return m;
}

void writeThreads(Output& out) {
  const std::vector<std::string>& texts = hostileTexts();
  Thread big;
  big.header.forumName = "Big";
  big.header.sectionName = "Flat";
  big.header.subject = "Three thousand";
  uint32_t seed = 12345;
  for (int32_t n = 1; n <= 3000; ++n) {
    seed = seed * 1103515245u + 12345u;
    int32_t parent =
        n == 1 ? 0 : static_cast<int32_t>(1 + (seed >> 8) % static_cast<uint32_t>(n - 1));
    if (n % 97 == 0) parent = 0;
    big.messages.push_back(message(n, parent, "Message " + std::to_string(n)));
  }
  writeThread(out, "BIG.DAT", big);

  Thread deep;
  deep.header.forumName = "Big";
  deep.header.sectionName = "Deep";
  deep.header.subject = "Chain";
  for (int32_t n = 1; n <= 3000; ++n) {
    deep.messages.push_back(message(n, n - 1, "Reply " + std::to_string(n)));
  }
  writeThread(out, "DEEP.DAT", deep);

  Thread odd;
  odd.header.forumName = texts[6];
  odd.header.sectionName = texts[4];
  odd.header.subject = texts[2];
  odd.messages = {message(10, 0, kBodyWithTraps), message(11, 11, "self"),
                  message(12, 13, "pair a"),      message(13, 12, "pair b"),
                  message(14, 10, "to ten"),      message(21, 9, "below lowest"),
                  message(22, 25, "absent"),      message(23, 22, "to absent's reply"),
                  message(24, 10, "dup first"),   message(24, 0, "dup second")};
  for (size_t i = 0; i < texts.size(); ++i) {
    ThreadMessage m = message(100 + static_cast<int32_t>(i), 10, texts[i]);
    m.fromName = texts[i];
    m.fromAddress = texts[(i + 3) % texts.size()];
    m.toName = texts[(i + 5) % texts.size()];
    m.toAddress = texts[(i + 9) % texts.size()];
    m.flags = i % 2 ? 4 : 0;
    if (i % 4 == 0) m.posted = stamp(61, 0, 0, 29, 2, 1997);
    odd.messages.push_back(m);
  }
  writeThread(out, "ODD.DAT", odd);

  // ODD.DAT saved again after its first message scrolled away: the same
  // thread, whose messages keep their IDs, and whose replies to the
  // message no longer there still name it.
  Thread twin = odd;
  twin.messages.erase(twin.messages.begin());
  writeThread(out, "TWIN.DAT", twin);

  // One thread saved in two files, the replies of the second answering
  // messages of the first: a reader joins them.
  Thread first;
  first.header.forumName = "Split";
  first.header.sectionName = "Halves";
  first.header.subject = "Saved twice";
  Thread second = first;
  for (int32_t n = 1; n <= 8; ++n) {
    (n <= 4 ? first : second)
        .messages.push_back(message(n, n / 2, "Half " + std::to_string(n)));
  }
  writeThread(out, "SPLIT1.DAT", first);
  writeThread(out, "SPLIT2.DAT", second);

  // Two threads whose forum and section names differ only in where a
  // byte 0 stands, and so does the subject of a third: all different
  // threads, whose IDs differ.
  Thread zero;
  zero.header.forumName = std::string("Zero\0", 5);
  zero.header.sectionName = "Section";
  zero.header.subject = "Same";
  zero.messages = {message(1, 0, "one"), message(2, 1, "two")};
  writeThread(out, "ZERO1.DAT", zero);
  zero.header.forumName = "Zero";
  zero.header.sectionName = std::string("\0Section", 8);
  writeThread(out, "ZERO2.DAT", zero);
  zero.header.sectionName = "Section";
  zero.header.subject = std::string("\0Same", 5);
  writeThread(out, "ZERO3.DAT", zero);

  // Replies to messages numbered above them, which the reply tree draws
  // apart from their parents: 5 answers 6, which answers the root 1;
  // 7 answers 8, which answers 9; and cycles with replies hanging from
  // them.
  Thread order;
  order.header.forumName = "Order";
  order.header.sectionName = "Links";
  order.header.subject = "Replies to later messages";
  const int32_t links[][2] = {{1, 0},   {2, 1},   {3, 2},   {4, 3},   {6, 1},
                              {5, 6},   {9, 1},   {8, 9},   {7, 8},   {30, 31},
                              {31, 30}, {32, 31}, {33, 33}, {34, 33}, {29, 34}};
  for (const auto& [number, parent] : links) {
    order.messages.push_back(message(number, parent, "Links " + std::to_string(number)));
  }
  writeThread(out, "ORDER.DAT", order);

  // Bodies whose lines a reader must get back whole, filled (default
  // width 65; "@l" fills at 80) and as stored: a soft break right behind
  // a blank and a removed markup code or a stored byte 0; stored CRs at
  // line ends behind blanks; stored bytes 0 among markup; soft lines of
  // blanks only, of a TAB only and of removed codes only; "From" followed
  // by a word longer than the line; a body too long for 8bit whose
  // lines, and the lines its quoted-printable breaks make, begin "From ";
  // and "--" before a removed code and a word longer than the line.
  const std::string nul(1, '\0');
  const std::string nullSign = "\xE2\x90\x80";
  const std::string crSign = "\xE2\x99\xAA";
  Thread bodies;
  bodies.header.forumName = "Bodies";
  bodies.header.sectionName = "Lines";
  bodies.header.subject = "Read back whole";
  std::map<int32_t, Reading> readings;
  auto body = [&](int32_t number, const std::string& text, Reading reading) {
    bodies.messages.push_back(message(number, 0, text));
    readings[number] = std::move(reading);
  };
  const std::string x60(60, 'x'), y30(30, 'y');
  body(1, x60 + " @l" + y30 + " end",
       {{x60 + " " + y30 + " end"}, {x60 + " " + y30 + " end"}});
  body(2, x60 + " " + nul + y30 + " end",
       {{x60 + " " + nullSign + y30 + " end"}, {x60 + " " + nullSign + y30 + " end"}});
  body(3, "text  \r\nnext line\r\n\r\nlast\rmid",
       {{"text  " + crSign, "next line" + crSign, crSign, "last" + crSign + "mid"},
        {"text  " + crSign, "next line" + crSign, crSign, "last" + crSign + "mid"}});
  body(4, "a" + nul + "b " + nul + " c" + nul + "@@d",
       {{"a" + nullSign + "b " + nullSign + " c" + nullSign + "@d"},
        {"a" + nullSign + "b " + nullSign + " c" + nullSign + "@d"}});
  const std::string blanks(100, ' '), w70(70, 'w'), v90(90, 'v'), f70(70, 'f');
  body(5, "ab" + blanks + "cd\n\t" + w70,
       {{"ab" + blanks + "cd", "     " + w70}, {"ab" + blanks + "cd", "\t" + w70}});
  body(6, "@l" + v90, {{v90}, {v90}});
  body(7, "From " + f70 + " tail\n>From " + f70,
       {{"From " + f70 + " tail", ">From " + f70},
        {"From " + f70 + " tail", ">From " + f70}});
  const std::string x75(75, 'x'), q1000(1000, 'q');
  body(8, "From the start of a long body\n" + x75 + "From here" + q1000 + "\nFrom again",
       {{"From the start of a long body", x75 + "From here" + q1000, "From again"},
        {"From the start of a long body", x75 + "From here" + q1000, "From again"}});
  // Broken right behind "--" and a removed code, a line would be written
  // "-- ", which readers take for a signature mark, never soft.
  const std::string y90(90, 'y');
  body(9, "--@l" + y90 + " end", {{"--" + y90 + " end"}, {"--" + y90 + " end"}});
  writeThread(out, "BODIES.DAT", bodies, readings);

  Thread none;
  none.header.subject = "No messages";
  writeThread(out, "NONE.DAT", none);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_mail_cases DIRECTORY\n");
    return 2;
  }
  Output out{argv[1], {}};
  writeSingles(out);
  writeThreads(out);
  std::ofstream manifest(out.directory + "/MANIFEST.JSON");
  manifest << "[\n";
  for (size_t i = 0; i < out.manifest.size(); ++i) {
    manifest << out.manifest[i] << (i + 1 < out.manifest.size() ? ",\n" : "\n");
  }
  manifest << "]\n";
  return manifest ? 0 : 1;
}
