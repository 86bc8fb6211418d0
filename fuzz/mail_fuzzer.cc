// Drives the mail writer: the leading bytes choose the item kind (e-mail,
// forum message, forum thread, display article, ENS story), /M or
// /Mname into a new or an existing mailbox, the width (/C0, 32 to 132 or
// none), the tab width and /TO; the rest gives the item's strings, texts,
// message numbers and reply links, from which the store builder makes the
// store file, so that every input reaches the mail writer. The mail is
// then read back the way a reader of mail does, and must hold what the
// store holds:
//  - the run ends with status 0 and no error line; a message file ends
//    its lines with CR LF only, a mailbox keeps what it held before;
//  - a mailbox has exactly one "From " line per message (no text forges
//    another message), and every message one of each field it needs;
//  - every header line is printable ASCII within 998 octets, a folded
//    line begins with a blank, and the Subject decodes to the stored one;
//  - every text, decoded (quoted-printable, the mbox quoting of an 8bit
//    text, format=flowed with DelSp), gives back the stored lines with
//    their markup codes resolved: under /C0 byte for byte, filled as
//    paragraphs (a TAB may become blanks, and blanks end no paragraph);
//    no quoted-printable line begins ">*From ".
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "driver/program.h"
#include "fuzz_check.h"
#include "platform/memory_host.h"
#include "store_builder.h"
#include "text/message_text.h"
#include "text/screen_text.h"

namespace {

namespace fz = kestron::fuzzing;
namespace kt = kestron::testing;
using fz::check;

enum Kind : uint8_t { kEmail, kForumMessage, kThread, kArticle, kStory, kKinds };

constexpr std::string_view kOldMailbox = "From x Thu Jan  1 00:00:00 1970\n\nold\n";
constexpr std::string_view kBoundary = "=_kestron_part_boundary";

// One text the store holds, and the item type whose markup step it takes.
struct StoredText {
  std::string bytes;
  kestron::ItemType type;
};

// What the item holds that the mail must give back: the subject and, per
// message (by number for a thread, else the one message), its texts.
struct Expected {
  std::string subject;
  std::map<int32_t, std::vector<StoredText>> texts;
  size_t messages = 0;
};

// The characters every stored byte shows as, in a text and in a header,
// and back: the stored byte of each character.
struct Characters {
  std::unordered_map<std::string, char> body;
  std::unordered_map<std::string, char> header;
  Characters() {
    for (int b = 0; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      std::string text, field;
      kestron::appendBodyText(byte, text);
      kestron::appendMailText(byte, field);
      body.emplace(text, byte[0]);
      header.emplace(field, byte[0]);
    }
  }
};

const Characters& characters() {
  static const Characters table;
  return table;
}

// The stored bytes a UTF-8 text shows; false when a character is none of
// the 256.
bool storedBytesOf(std::string_view text,
                   const std::unordered_map<std::string, char>& table, std::string& out) {
  out.clear();
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    auto found = table.find(std::string(text.substr(0, length)));
    if (found == table.end()) return false;
    out.push_back(found->second);
    text.remove_prefix(std::min(length, text.size()));
  }
  return true;
}

std::string takeString(fz::ByteSource& in) { return std::string(in.take(in.byte())); }

std::string takeText(fz::ByteSource& in) { return std::string(in.take(in.u16() % 1536)); }

std::vector<kt::Recipient> takeRecipients(fz::ByteSource& in) {
  std::vector<kt::Recipient> list(in.byte() % 3);
  for (kt::Recipient& r : list) {
    r.name = takeString(in);
    r.address = takeString(in);
  }
  return list;
}

// The store file the rest of the input stands for, and what its mail must
// hold.
std::string buildStore(Kind kind, fz::ByteSource& in, Expected& expected) {
  kt::Header header;
  // A store file is at least 31 bytes long: the header's fourth string
  // keeps even an empty article that long.
  header.fourth = "fourth string";
  header.subject = takeString(in);
  header.forumName = takeString(in);
  header.sectionName = takeString(in);
  switch (kind) {
    case kEmail: {
      kt::Email mail;
      mail.header = header;
      mail.subject = takeString(in);
      mail.senderName = takeString(in);
      mail.senderAddress = takeString(in);
      mail.to = takeRecipients(in);
      mail.cc = takeRecipients(in);
      mail.bc = takeRecipients(in);
      std::vector<StoredText>& texts = expected.texts[0];
      for (int k = in.byte() % 4; k > 0; --k) {
        kt::MailPart part;
        part.kind = static_cast<uint8_t>(in.byte() % 3 == 0 ? 3 : 0);
        part.text = takeText(in);
        if (part.kind == 0) texts.push_back({part.text, kestron::ItemType::EmailMessage});
        mail.parts.push_back(part);
      }
      expected.subject = mail.subject;
      expected.messages = 1;
      return kt::buildEmail(mail);
    }
    case kForumMessage: {
      kt::ForumMessage forum;
      forum.header = header;
      forum.subject = takeString(in);
      forum.senderName = takeString(in);
      forum.senderAddress = takeString(in);
      forum.to = takeRecipients(in);
      forum.messageNumber = static_cast<int32_t>(in.u16());
      forum.parentNumber = static_cast<int32_t>(in.u16());
      forum.flags = in.byte();
      forum.text = takeText(in);
      expected.texts[0] = {{forum.text, kestron::ItemType::ForumMessage}};
      expected.subject = forum.subject;
      expected.messages = 1;
      return kt::buildForumMessage(forum);
    }
    case kThread: {
      kt::Thread thread;
      thread.header = header;
      for (int k = in.byte() % 7; k > 0; --k) {
        kt::ThreadMessage m;
        m.number = static_cast<int8_t>(in.byte());
        m.parent = static_cast<int8_t>(in.byte());
        m.fromName = takeString(in);
        m.fromAddress = takeString(in);
        m.toName = takeString(in);
        m.toAddress = takeString(in);
        m.flags = in.byte();
        m.text = takeText(in);
        // The first record of a number is the message.
        if (expected.texts.emplace(m.number, std::vector<StoredText>{}).second) {
          expected.texts[m.number].push_back({m.text, kestron::ItemType::ForumThread});
        }
        thread.messages.push_back(m);
      }
      expected.subject = header.subject;
      expected.messages = expected.texts.size();
      return kt::buildThread(thread);
    }
    case kArticle: {
      kt::DisplayArticle article;
      article.header = header;
      article.text = takeText(in);
      expected.texts[0] = {{article.text, kestron::ItemType::DisplayArticle}};
      expected.subject = header.subject;
      expected.messages = 1;
      return kt::buildDisplayArticle(article);
    }
    default: {
      kt::EnsStory story;
      story.header = header;
      story.firstString = takeString(in);
      story.secondString = takeString(in);
      story.text = takeText(in);
      expected.texts[0] = {{story.text, kestron::ItemType::EnsStory}};
      expected.subject = header.subject;
      expected.messages = 1;
      return kt::buildEnsStory(story);
    }
  }
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A message or a part: its fields unfolded, by lower-case name, and its
// body (LF line ends).
struct Entity {
  std::map<std::string, std::vector<std::string>> fields;
  std::string_view body;

  const std::string* field(const std::string& name) const {
    auto found = fields.find(name);
    return found == fields.end() || found->second.empty() ? nullptr
                                                          : &found->second.front();
  }
};

Entity parseEntity(std::string_view text) {
  Entity entity;
  const size_t end = text.starts_with("\n") ? 0 : text.find("\n\n");
  check(end != std::string_view::npos, "a message has an empty line after its fields");
  std::string_view head = text.substr(0, end);
  entity.body = text.substr(std::min(text.size(), end + (end == 0 ? 1 : 2)));
  std::string name, value;
  auto flush = [&] {
    if (name.empty()) return;
    std::string lower;
    for (char c : name)
      lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    entity.fields[lower].push_back(value);
  };
  for (std::string_view line : splitLines(head)) {
    check(line.size() <= 998, "a header line is at most 998 octets");
    for (char c : line) {
      check(c >= 32 && c < 127, "a header line is printable ASCII");
    }
    if (line.starts_with(" ")) {
      check(!name.empty(), "a folded line continues a field");
      value.append(line);
      continue;
    }
    flush();
    const size_t colon = line.find(':');
    check(colon != std::string_view::npos && colon > 0, "a header line is a field");
    name = std::string(line.substr(0, colon));
    value = std::string(line.substr(colon + 1));
    if (value.starts_with(" ")) value.erase(0, 1);
  }
  flush();
  return entity;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The text of an unstructured field, its encoded words decoded.
std::string decodedField(std::string_view value) {
  std::string out;
  bool lastEncoded = false;
  bool first = true;
  while (true) {
    const size_t end = value.find(' ');
    std::string_view token = value.substr(0, end);
    const bool encoded = token.starts_with("=?utf-8?Q?") && token.ends_with("?=");
    if (!first && !(encoded && lastEncoded)) out.push_back(' ');
    if (encoded) {
      std::string_view q = token.substr(10, token.size() - 12);
      for (size_t k = 0; k < q.size(); ++k) {
        if (q[k] == '_') {
          out.push_back(' ');
        } else if (q[k] == '=') {
          check(k + 2 < q.size() && hexValue(q[k + 1]) >= 0 && hexValue(q[k + 2]) >= 0,
                "an encoded word's =XX is whole");
          out.push_back(static_cast<char>(hexValue(q[k + 1]) * 16 + hexValue(q[k + 2])));
          k += 2;
        } else {
          out.push_back(q[k]);
        }
      }
    } else {
      out.append(token);
    }
    lastEncoded = encoded;
    first = false;
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return out;
}

// The lines of a part's text as a reader of it gets them (UTF-8).
std::vector<std::string> readText(const Entity& part, bool inMailbox, bool& flowed) {
  const std::string* type = part.field("content-type");
  const std::string* encoding = part.field("content-transfer-encoding");
  check(type != nullptr && encoding != nullptr, "a text has its type and encoding");
  flowed = type->find("format=flowed") != std::string::npos;
  std::string text;
  if (*encoding == "quoted-printable") {
    for (std::string_view line : splitLines(part.body)) {
      const size_t from = line.find_first_not_of('>');
      check(from == std::string_view::npos || line.substr(from, 5) != "From ",
            "no quoted-printable line begins \">*From \"");
      const bool soft = line.ends_with("=");
      if (soft) line.remove_suffix(1);
      for (size_t k = 0; k < line.size(); ++k) {
        if (line[k] != '=') {
          text.push_back(line[k]);
          continue;
        }
        check(k + 2 < line.size() && hexValue(line[k + 1]) >= 0 &&
                  hexValue(line[k + 2]) >= 0,
              "a quoted-printable =XX is whole");
        text.push_back(
            static_cast<char>(hexValue(line[k + 1]) * 16 + hexValue(line[k + 2])));
        k += 2;
      }
      if (!soft) text.push_back('\n');
    }
  } else {
    check(*encoding == "8bit", "a text is 8bit or quoted-printable");
    for (std::string_view line : splitLines(part.body)) {
      // The mboxrd quoting, which a reader of the mailbox takes off.
      const size_t from = line.find_first_not_of('>');
      if (inMailbox && from != 0 && from != std::string_view::npos &&
          line.substr(from, 5) == "From ") {
        line.remove_prefix(1);
      }
      text.append(line);
      text.push_back('\n');
    }
  }
  std::vector<std::string> lines;
  for (std::string_view line : splitLines(text)) lines.emplace_back(line);
  if (!flowed) return lines;
  // format=flowed, DelSp=yes: the stuffing space goes, a line that ends
  // with a space (but the signature mark) joins the next without it.
  std::vector<std::string> paragraphs;
  std::string current;
  bool open = false;
  for (std::string line : lines) {
    if (line.starts_with(" ")) line.erase(0, 1);
    if (line.ends_with(" ") && line != "-- ") {
      line.pop_back();
      current += line;
      open = true;
    } else {
      paragraphs.push_back(current + line);
      current.clear();
      open = false;
    }
  }
  if (open) paragraphs.push_back(current);
  return paragraphs;
}

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Blanks and TABs as single blanks, none at the end: where a filled text
// had TABs, they may have become blanks in any number.
std::string blanksAsOne(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() == ' ') continue;
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return withoutTrailingBlanks(out);
}

// Checks one text of the mail against the stored one.
void checkText(const StoredText& stored, const Entity& part, int16_t width, int16_t tabs,
               bool inMailbox) {
  // The markup step as every text takes it, and the bytes 0 it adds.
  kestron::MessageText text = kestron::splitMessageText(stored.bytes);
  const int16_t filledAt = kestron::resolveMarkupCodes(text, {stored.type, width, tabs});
  std::string resolved = text.chunk1 + text.chunk2;
  std::string lineBytes;
  std::vector<std::string> want;
  for (size_t k = 0; k <= resolved.size(); ++k) {
    if (k == resolved.size() || resolved[k] == '\n') {
      if (k < resolved.size() || !lineBytes.empty() || (k > 0 && resolved[k - 1] != '\n'))
        want.push_back(lineBytes);
      lineBytes.clear();
      continue;
    }
    // A byte 0 the store holds stays; one of a removed code goes.
    if (resolved[k] == '\0' && stored.bytes[k] != '\0') continue;
    lineBytes.push_back(resolved[k]);
  }
  if (filledAt != 0 && want.empty()) want.push_back("");
  bool flowed = false;
  std::vector<std::string> read = readText(part, inMailbox, flowed);
  check(flowed == (filledAt != 0), "a filled text is format=flowed, a stored one not");
  std::vector<std::string> got;
  for (const std::string& line : read) {
    std::string bytes;
    check(storedBytesOf(line, characters().body, bytes),
          "every character of a text is one a stored byte shows as");
    got.push_back(bytes);
  }
  if (filledAt == 0) {
    check(got == want, "a text sent as stored gives back every stored line");
    return;
  }
  const bool tabbed = resolved.find('\t') != std::string::npos;
  check(got.size() == want.size(),
        "a filled text gives back as many paragraphs as lines");
  for (size_t k = 0; k < want.size(); ++k) {
    if (tabbed) {
      check(blanksAsOne(got[k]) == blanksAsOne(want[k]),
            "a filled text gives back every stored line (TABs as blanks)");
    } else {
      check(withoutTrailingBlanks(got[k]) == withoutTrailingBlanks(want[k]),
            "a filled text gives back every stored line");
    }
  }
}

// Checks one message of the mail.
void checkMessage(const Entity& message, Kind kind, const Expected& expected,
                  int16_t width, int16_t tabs, bool inMailbox) {
  for (const char* name :
       {"from", "date", "message-id", "subject", "mime-version", "content-type"}) {
    auto found = message.fields.find(name);
    check(found != message.fields.end() && found->second.size() == 1,
          "a message has each field it needs once");
  }
  const std::string& id = *message.field("message-id");
  check(id.starts_with("<") && id.ends_with("@kestron.invalid>") &&
            id.find_first_of(" \"<>", 1) == id.size() - 1,
        "a Message-ID is <dot-atom@kestron.invalid>");
  std::string subject;
  check(storedBytesOf(decodedField(*message.field("subject")), characters().header,
                      subject) &&
            subject == expected.subject,
        "the Subject decodes to the stored subject");
  int32_t number = 0;
  if (kind == kThread) {
    const std::string* field = message.field("x-kestron-number");
    check(field != nullptr, "a thread message has its number");
    number = std::stoi(*field);
  }
  auto texts = expected.texts.find(number);
  check(texts != expected.texts.end(), "every message is one the store holds");
  const std::string& type = *message.field("content-type");
  if (type.starts_with("multipart/mixed")) {
    // The parts stand between the boundary lines.
    std::string_view body = message.body;
    const std::string open = "--" + std::string(kBoundary) + "\n";
    const std::string close = "--" + std::string(kBoundary) + "--\n";
    check(body.starts_with(open) && body.ends_with(close), "the parts are enclosed");
    body = body.substr(open.size(), body.size() - open.size() - close.size());
    std::vector<std::string_view> parts;
    const std::string between = "\n" + open;
    for (size_t at; (at = body.find(between)) != std::string_view::npos;) {
      parts.push_back(body.substr(0, at + 1));
      body.remove_prefix(at + between.size());
    }
    parts.push_back(body);
    check(parts.size() == texts->second.size() && parts.size() >= 2,
          "a multipart message has one part per written text");
    for (size_t k = 0; k < parts.size(); ++k) {
      checkText(texts->second[k], parseEntity(parts[k]), width, tabs, inMailbox);
    }
    return;
  }
  check(texts->second.size() < 2, "a message of several texts is multipart");
  const StoredText none{"", texts->second.empty() ? kestron::ItemType::EmailMessage
                                                  : texts->second[0].type};
  checkText(texts->second.empty() ? none : texts->second[0], message, width, tabs,
            inMailbox);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource in(data, size);
  const auto kind = static_cast<Kind>(in.byte() % kKinds);
  const uint8_t flags = in.byte();
  const bool named = (flags & 1) != 0;
  const bool existing = named && (flags & 2) != 0;
  const bool treeOrder = (flags & 4) != 0;
  const uint8_t widthChoice = in.byte();
  const uint8_t tabChoice = in.byte();
  // /C0, every width from 32 to 132, and no /C (65).
  const int16_t width = widthChoice == 255 ? 65
                        : widthChoice == 0 ? 0
                                           : static_cast<int16_t>(32 + widthChoice % 101);
  // A tab width below the text width (and below 80 for a body filled at
  // 80 under /C0), or none.
  int16_t tabs = 5;
  std::string tail = "IN.DAT";
  tail += named ? " /MBOX.MBX" : " /M";
  if (widthChoice != 255) tail += " /C" + std::to_string(width);
  if (tabChoice % 4 != 0) {
    const int most = (width == 0 ? 80 : width) - 1;
    tabs = static_cast<int16_t>(2 + tabChoice % (most - 1));
    tail += " /B" + std::to_string(tabs);
  }
  if (treeOrder) tail += " /TO";

  Expected expected;
  const std::string store = buildStore(kind, in, expected);
  kestron::MemoryHost host;
  host.files["IN.DAT"] = store;
  if (existing) host.files["BOX.MBX"] = std::string(kOldMailbox);
  const int status = kestron::runProgram(host, tail);
  if (status != 0)
    std::fprintf(stderr, "%s\n%s\n", tail.c_str(), host.consoleOutput.c_str());
  // (A store text may hold "**ERROR**" too: the status tells.)
  check(status == 0, "a store file the builder made converts without an error");
  check(host.files["IN.DAT"] == store, "the input is unchanged");

  const bool mailbox = named || kind == kThread;
  const std::string name = named ? "BOX.MBX" : kind == kThread ? "IN.MBX" : "IN.EML";
  // A new mailbox that gets no message is not created.
  const bool nothingAdded = named && !existing && expected.messages == 0;
  check(host.files.count(name) == (nothingAdded ? 0u : 1u), "the mail is written");
  std::string mail = host.files[name];
  if (!mailbox) {
    check(fz::onlyCrLfLineEnds(mail), "a message file ends its lines with CR LF");
    std::erase(mail, '\r');
  }
  std::string_view rest = mail;
  if (existing) {
    check(rest.starts_with(kOldMailbox), "the mailbox keeps what it held");
    rest.remove_prefix(kOldMailbox.size());
    // The empty line that parts the old messages from the new.
    check(rest.empty() || rest.starts_with("\n"), "an empty line parts the messages");
    if (!rest.empty()) rest.remove_prefix(1);
  }
  std::vector<std::string_view> messages;
  if (mailbox) {
    // Every "From " line begins a message, each after an empty line.
    check(rest.empty() || rest.starts_with("From "), "a mailbox begins with a From line");
    size_t start = 0;
    for (size_t at = rest.find("\nFrom "); at != std::string_view::npos;
         at = rest.find("\nFrom ", at + 1)) {
      check(at > 0 && rest[at - 1] == '\n', "a From line follows an empty line");
      messages.push_back(rest.substr(start, at + 1 - start));
      start = at + 1;
    }
    if (!rest.empty()) messages.push_back(rest.substr(start));
    for (std::string_view& message : messages) {
      check(message.ends_with("\n\n"), "a message in a mailbox ends with an empty line");
      message.remove_prefix(message.find('\n') + 1);
      message.remove_suffix(1);
    }
  } else {
    messages.push_back(rest);
  }
  check(messages.size() == expected.messages, "the mail holds one message per message");
  for (std::string_view message : messages) {
    checkMessage(parseEntity(message), kind, expected, width, tabs, mailbox);
  }
  return 0;
}
