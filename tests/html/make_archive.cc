// Builds store files with the store builder, converts them through the
// store layer into the pages of a web archive in FOLDER (adding to the
// archive already there, as a later run does), and writes a manifest of
// what the pages must show, for check_archive.py to hold the pages to:
// every page's messages with their stored fields and bodies, the tree the
// reply links make, and searches that must find each message.
//
// Usage: make_archive [--tree-order] [--search-limit BYTES] FOLDER MANIFEST SET
//   SET is one of:
//     hostile   markup, scripts, attributes, entities, javascript: and CSS
//               in every stored field and body, with trees of every shape
//     first     a small archive: a thread, an e-mail and an article
//     second    the same thread grown, the e-mail again, a new e-mail
//     samples   the store files named after SET on the command line
//   Further arguments are store files to convert as well.
// The console gets one line on the catalogue found: "catalogue: missing",
// "sound", "damaged LEFT_OUT FIRST_BAD_LINE" or "foreign".
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "html/archive_catalogue.h"
#include "html/archive_files.h"
#include "html/archive_layout.h"
#include "html/index_page.h"
#include "html/item_identity.h"
#include "html/item_pages.h"
#include "html/page_writer.h"
#include "html/search_page.h"
#include "html/thread_page.h"
#include "platform/memory_host.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/store_reader.h"
#include "store/thread_item.h"
#include "store/thread_table.h"
#include "store_builder.h"

namespace {

namespace fs = std::filesystem;
using namespace kestron;
using namespace kestron::testing;

// ---------------------------------------------------------------- cases

const std::vector<std::string>& hostileTexts() {
  static const std::vector<std::string> texts = {
      "<script>alert(1)</script>",
      "\"><img src=x onerror=alert(1)>",
      "' onmouseover='alert(1)' x='",
      "<a href=\"javascript:alert(1)\">click</a>",
      "javascript:alert(document.cookie)",
      "<style>body{display:none}</style>",
      "</pre><script>alert(2)</script><pre>",
      "<!-- comment",
      "--> end",
      "<![CDATA[ x ]]>",
      "&lt;b&gt; &amp; &#60;i&#62; &#x3C;u&#x3E; &nbsp; &",
      "<svg onload=alert(1)><math><mi>x</mi></math>",
      "<iframe src=\"//evil.example/\"></iframe>",
      "<base href=\"http://evil.example/\">",
      "<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\">",
      "<link rel=stylesheet href=http://evil.example/x.css>",
      "style=\"background:url(javascript:alert(1))\" x:expression(alert(1))",
      "@import url(http://evil.example/x.css); body{color:red}",
      "</textarea></title></noscript></style></script>",
      "<form action=http://evil.example/><input name=x></form>",
      "<object data=x.swf></object><embed src=x>",
      "data:text/html,<script>alert(1)</script>",
      "vbscript:msgbox(1)",
      "{{7*7}} ${alert(1)} `x`",
      "%3Cscript%3Ealert(1)%3C/script%3E",
      "M\x81ller \x8e\x99\x9a \x84rger",                     // code page 437 umlauts
      "\xc9\xcd\xbb \xba\xb0\xb1\xb2\xdb\xba \xc8\xcd\xbc",  // box drawing
      "ctl\x01\x07\x08\x0b\x0c\x1b[31m\x7f end",
      std::string("nul\0inside", 10),
      "tab\there cr\rlf\ncrlf\r\nend",
      "\xff\xfe\xfd end",
      std::string(255, '<'),
      std::string(255, '\x82'),
      "Ann Lee",
      "",
      "  spaced  ",
      "x\xe2\x80\xa8y",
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

std::string jsonQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// A word no other case holds, for a search to find one message by.
std::string markerWord(int n) {
  std::string word = "zq";
  do {
    word.push_back(static_cast<char>('a' + n % 26));
    n /= 26;
  } while (n > 0);
  return word + "word";
}

// One store file and what its pages must show.
struct Case {
  std::string name;
  std::string bytes;
  // JSON objects: the page's messages, in the manifest's form.
  std::vector<std::string> messages;
  std::string kind;
  std::string subject;
  // The tree the reply links make (number -> parent, 0 for a root), when
  // every reply is numbered above the message it answers.
  std::optional<std::map<int32_t, int32_t>> tree;
  int32_t messageCount = 1;
};

std::string messageJson(const std::string& anchor, int32_t number,
                        const std::string& fromName, const std::string& fromAddress,
                        const std::string& body, const std::string& marker,
                        const std::vector<Recipient>& to, bool compareBody = true) {
  std::string out = "{\"anchor\":" + jsonQuoted(anchor) +
                    ",\"number\":" + std::to_string(number) + ",\"fromName\":\"" +
                    hex(fromName) + "\",\"fromAddress\":\"" + hex(fromAddress) +
                    "\",\"body\":\"" + hex(body) +
                    "\",\"compareBody\":" + (compareBody ? "true" : "false") +
                    ",\"marker\":" + jsonQuoted(marker) + ",\"to\":[";
  for (size_t i = 0; i < to.size(); ++i) {
    if (i > 0) out += ",";
    out += "[\"" + hex(to[i].name) + "\",\"" + hex(to[i].address) + "\"]";
  }
  return out + "]}";
}

// Whether every reply's parent is 0, missing or numbered below it, with no
// number twice: the tree is then the reply links themselves.
std::optional<std::map<int32_t, int32_t>> soundTree(const Thread& thread) {
  std::map<int32_t, int32_t> parents;
  for (const ThreadMessage& m : thread.messages) {
    if (parents.count(m.number)) return std::nullopt;
    parents[m.number] = m.parent;
  }
  for (auto& [number, parent] : parents) {
    if (parent != 0 && parents.count(parent) == 0) parent = 0;
    if (parent != 0 && parent >= number) return std::nullopt;
  }
  return parents;
}

Case threadCase(const std::string& name, const Thread& thread) {
  Case c;
  c.name = name;
  c.bytes = buildThread(thread);
  c.kind = "thread";
  c.subject = thread.header.subject;
  c.tree = soundTree(thread);
  std::set<int32_t> seen;
  for (const ThreadMessage& m : thread.messages) {
    if (!seen.insert(m.number).second) continue;
    std::string marker;
    size_t at = m.text.find("zq");
    if (at != std::string::npos)
      marker = m.text.substr(at, m.text.find("word", at) + 4 - at);
    c.messages.push_back(messageJson(
        "m" + std::to_string(m.number), m.number, m.fromName, m.fromAddress, m.text,
        marker, {{m.toName, m.toAddress}}, m.text.find('@') == std::string::npos));
  }
  c.messageCount = static_cast<int32_t>(seen.size());
  return c;
}

int marker = 0;

std::string bodyWith(const std::string& text) {
  return text + "\n" + markerWord(marker++) + " end";
}

std::string lastMarker() { return markerWord(marker - 1); }

const std::string kLinkBody =
    "Links: http://example.com/a?b=1&c=2. And (https://x.example/p(q)) too,\n"
    "mail mailto:ann@example.com, javascript:alert(1) not, xhttp://no.example/ not,\n"
    "http:// alone, http://\"onmouseover=alert(1)\" and https://evil.example/\"><b>x\n"
    "HTTPS://UPPER.EXAMPLE/Path and http://a@@b.example/ with a marker.\n";

// An item without a sender: a display article or a story.
Case textOnlyCase(const std::string& name, std::string bytes, const std::string& subject,
                  const std::string& text, const std::string& word) {
  Case c;
  c.name = name;
  c.bytes = std::move(bytes);
  c.kind = "item";
  c.subject = subject;
  c.messages.push_back(
      messageJson("", 0, "", "", text, word, {}, text.find('@') == std::string::npos));
  return c;
}

void hostileCases(std::vector<Case>& cases) {
  const std::vector<std::string>& h = hostileTexts();
  size_t n = h.size();
  // Threads whose every field is hostile: a message per text.
  for (size_t t = 0; t < 3; ++t) {
    Thread thread;
    thread.header.subject = h[t * 3 % n];
    thread.header.forumName = h[(t * 3 + 1) % n];
    thread.header.sectionName = h[(t * 3 + 2) % n];
    for (size_t k = 0; k < n; ++k) {
      ThreadMessage m;
      m.number = static_cast<int32_t>(1000 * (t + 1) + k);
      m.parent = k == 0 ? 0 : static_cast<int32_t>(1000 * (t + 1) + (k * 7 + t) % k);
      m.fromName = h[(k + t) % n];
      m.fromAddress = h[(k + t + 1) % n];
      m.toName = h[(k + t + 2) % n];
      m.toAddress = h[(k + t + 3) % n];
      m.flags = k % 5 == 0 ? 4 : 0;
      m.posted =
          stamp(static_cast<int>(k % 60), 10, 9, 1 + static_cast<int>(k % 28), 3, 1996);
      std::string text = h[k] + "\n" + h[(k + 5) % n];
      if (text.find('@') != std::string::npos) text.clear();
      m.text = bodyWith(text);
      thread.messages.push_back(m);
    }
    cases.push_back(threadCase("HOSTILE" + std::to_string(t) + ".DAT", thread));
  }
  // A thread of every tree shape the store allows: replies numbered below
  // the message they answer, a cycle, a reply to itself, parents outside
  // the thread, a number twice, a negative number, a truncated last
  // record.
  {
    Thread thread;
    thread.header.subject = "Odd shapes";
    thread.header.forumName = "Trees";
    thread.header.sectionName = "Odd";
    auto add = [&thread](int32_t number, int32_t parent) {
      ThreadMessage m;
      m.number = number;
      m.parent = parent;
      m.fromName = "Odd " + std::to_string(number);
      m.text = bodyWith("odd shape message");
      thread.messages.push_back(m);
    };
    for (auto [number, parent] : std::vector<std::pair<int32_t, int32_t>>{{501, 0},
                                                                          {503, 504},
                                                                          {504, 501},
                                                                          {505, 506},
                                                                          {506, 505},
                                                                          {507, 507},
                                                                          {508, 480},
                                                                          {509, 508},
                                                                          {510, 503},
                                                                          {-5, 0},
                                                                          {-4, -5},
                                                                          {511, 501}}) {
      add(number, parent);
    }
    cases.push_back(threadCase("ODD.DAT", thread));
  }
  // The shipped tree's worked example, as the text document draws it.
  {
    Thread thread;
    thread.header.subject = "Worked tree";
    thread.header.forumName = "Trees";
    thread.header.sectionName = "Sound";
    for (auto [number, parent] : std::vector<std::pair<int32_t, int32_t>>{{501, 0},
                                                                          {502, 501},
                                                                          {503, 501},
                                                                          {504, 502},
                                                                          {505, 504},
                                                                          {506, 502},
                                                                          {507, 480},
                                                                          {508, 507}}) {
      ThreadMessage m;
      m.number = number;
      m.parent = parent;
      m.fromName = "Tree " + std::to_string(number);
      m.fromAddress = "T" + std::to_string(number);
      m.text = bodyWith("A message of the tree.");
      thread.messages.push_back(m);
    }
    cases.push_back(threadCase("TREE.DAT", thread));
  }
  // A chain of replies deeper than the page's lists nest.
  {
    Thread thread;
    thread.header.subject = "Deep chain";
    thread.header.forumName = "Trees";
    thread.header.sectionName = "Deep";
    for (int32_t k = 0; k < 300; ++k) {
      ThreadMessage m;
      m.number = 1 + k;
      m.parent = k;
      m.fromName = "Link " + std::to_string(k);
      m.text = k % 50 == 0 ? bodyWith("a link of the chain") : "a link of the chain";
      thread.messages.push_back(m);
    }
    cases.push_back(threadCase("CHAIN.DAT", thread));
  }
  // No messages, and one.
  {
    Thread empty;
    empty.header.subject = h[0];
    empty.header.forumName = "Trees";
    empty.header.sectionName = "Small";
    cases.push_back(threadCase("EMPTY.DAT", empty));
    Thread one = empty;
    one.header.subject = "One message";
    ThreadMessage m;
    m.number = 7;
    m.fromName = "Solo";
    m.text = bodyWith(kLinkBody);
    one.messages.push_back(m);
    cases.push_back(threadCase("ONE.DAT", one));
    // The bodies with markup codes are compared in the e-mail below.
    cases.back().messages.back() =
        messageJson("m7", 7, "Solo", "", m.text, lastMarker(), {{"", ""}}, false);
  }
  // E-mails: every hostile text as subject, sender and recipients.
  for (size_t i = 0; i < n; i += 4) {
    Email mail;
    mail.subject = h[i];
    mail.senderName = h[(i + 1) % n];
    mail.senderAddress = h[(i + 2) % n];
    mail.header.forumName = h[(i + 9) % n];
    for (size_t k = 0; k < 4; ++k)
      mail.to.push_back({h[(i + k) % n], h[(i + k + 1) % n]});
    mail.cc = {{h[(i + 3) % n], h[(i + 4) % n]}};
    mail.furtherBc = {{h[(i + 5) % n], ""}};
    std::string text = h[(i + 6) % n];
    if (text.find('@') != std::string::npos) text.clear();
    mail.parts = {kestron::testing::MailPart{0, bodyWith(text), std::nullopt}};
    if (i % 8 == 0) mail.date = stamp(0, 61, 25, 31, 2, 1996);  // no real date
    Case c;
    c.name = "MAIL" + std::to_string(i) + ".DAT";
    c.bytes = buildEmail(mail);
    c.kind = "item";
    c.subject = mail.subject;
    c.messages.push_back(messageJson("", 0, mail.senderName, mail.senderAddress,
                                     mail.parts[0].text, lastMarker(), mail.to));
    cases.push_back(c);
  }
  // An e-mail of several parts with links and markup codes.
  {
    Email mail;
    mail.subject = "Parts and links";
    mail.senderName = "Link Sender";
    mail.senderAddress = "L100";
    mail.parts = {kestron::testing::MailPart{0, kLinkBody, std::nullopt},
                  kestron::testing::MailPart{3, "not text", std::nullopt},
                  kestron::testing::MailPart{
                      5, bodyWith("Second @@ part@b\nnext line@lwide"), std::nullopt}};
    Case c;
    c.name = "LINKS.DAT";
    c.bytes = buildEmail(mail);
    c.kind = "item";
    c.subject = mail.subject;
    c.messages.push_back(messageJson("", 0, mail.senderName, mail.senderAddress, "",
                                     lastMarker(), {}, false));
    cases.push_back(c);
  }
  // Forum messages, display articles and stories with hostile fields.
  for (size_t i = 0; i < 3; ++i) {
    ForumMessage forum;
    forum.subject = h[(i * 5 + 2) % n];
    forum.senderName = h[(i * 5 + 3) % n];
    forum.senderAddress = h[(i * 5 + 4) % n];
    forum.to = {{h[(i * 5 + 5) % n], h[(i * 5 + 6) % n]}};
    forum.forumName = i == 0 ? "Trees" : h[(i * 5 + 7) % n];
    forum.sectionName = i == 0 ? "Sound" : h[(i * 5 + 8) % n];
    forum.flags = i == 1 ? 4 : 0;
    forum.text = bodyWith(h[(i * 5 + 26) % n]);
    Case c;
    c.name = "FORUM" + std::to_string(i) + ".DAT";
    c.bytes = buildForumMessage(forum);
    c.kind = "item";
    c.subject = forum.subject;
    c.messages.push_back(messageJson("", 0, forum.senderName, forum.senderAddress,
                                     forum.text, lastMarker(), forum.to,
                                     forum.text.find('@') == std::string::npos));
    cases.push_back(c);

    DisplayArticle article;
    article.header.subject = h[(i * 7 + 1) % n];
    article.header.forumName = h[(i * 7 + 2) % n];
    if (i == 2) article.header.updated = stamp(0, 0, 0, 0, 13, 1996);
    article.text = bodyWith(h[(i * 7 + 27) % n]);
    cases.push_back(textOnlyCase("ARTICLE" + std::to_string(i) + ".DAT",
                                 buildDisplayArticle(article), article.header.subject,
                                 article.text, lastMarker()));

    EnsStory story;
    story.header.subject = h[(i * 11 + 4) % n];
    story.firstString = h[(i * 11 + 5) % n];
    story.secondString = h[(i * 11 + 6) % n];
    story.text = bodyWith(h[(i * 11 + 28) % n]);
    cases.push_back(textOnlyCase("STORY" + std::to_string(i) + ".DAT",
                                 buildEnsStory(story), story.header.subject, story.text,
                                 lastMarker()));
  }
}

Thread smallThread(int messages) {
  Thread thread;
  thread.header.subject = "Pruning";
  thread.header.forumName = "Gardening";
  thread.header.sectionName = "Roses";
  for (int k = 0; k < messages; ++k) {
    ThreadMessage m;
    m.number = 501 + k;
    m.parent = k == 0 ? 0 : 501 + (k - 1) / 2;
    m.fromName = k % 2 ? "Bob Roe" : "Ann Lee";
    m.fromAddress = k % 2 ? "B200" : "A100";
    m.toName = "All";
    m.posted = stamp(0, 15, 10, 5 + k, 3, 1996);
    m.text = "Message " + std::to_string(k) + " of the thread, growing.\n" +
             markerWord(900 + k) + " end";
    thread.messages.push_back(m);
  }
  return thread;
}

Case emailCase(const std::string& name, const std::string& subject,
               const std::string& sender, int word) {
  Email mail;
  mail.subject = subject;
  mail.senderName = sender;
  mail.senderAddress = "S" + std::to_string(word);
  mail.parts = {kestron::testing::MailPart{
      0, "A plain message.\n" + markerWord(word) + " end", std::nullopt}};
  Case c;
  c.name = name;
  c.bytes = buildEmail(mail);
  c.kind = "item";
  c.subject = subject;
  c.messages.push_back(messageJson("", 0, sender, mail.senderAddress, mail.parts[0].text,
                                   markerWord(word), {}));
  return c;
}

void firstCases(std::vector<Case>& cases) {
  cases.push_back(threadCase("PRUNING.DAT", smallThread(3)));
  cases.push_back(emailCase("HELLO.DAT", "Hello", "Ann Lee", 950));
  DisplayArticle article;
  article.header.subject = "Spring show";
  article.text = "The show opens in May.\n" + markerWord(951) + " end";
  cases.push_back(textOnlyCase("SHOW.DAT", buildDisplayArticle(article),
                               article.header.subject, article.text, markerWord(951)));
}

void secondCases(std::vector<Case>& cases) {
  // The thread saved again as it grew: the same identity, more messages.
  cases.push_back(threadCase("PRUNING2.DAT", smallThread(5)));
  cases.push_back(emailCase("HELLO.DAT", "Hello", "Ann Lee", 950));
  cases.push_back(emailCase("AGAIN.DAT", "Hello again", "Cy Dunn", 952));
}

// ---------------------------------------------------------------- archive

// A page written under a temporary name and renamed into place when
// closed whole.
class FileSink : public OutputFile {
 public:
  explicit FileSink(fs::path path) : path_(std::move(path)) {
    fs::create_directories(path_.parent_path());
    file_.open(temporary(), std::ios::binary | std::ios::trunc);
  }
  bool write(std::string_view bytes) override {
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file_);
  }
  bool close() override {
    file_.close();
    if (!file_) return false;
    fs::rename(temporary(), path_);
    return true;
  }
  void discard() override {
    file_.close();
    fs::remove(temporary());
  }
  std::string failureReason() const override { return {}; }

 private:
  fs::path temporary() const { return path_.string() + ".tmp"; }
  fs::path path_;
  std::ofstream file_;
};

void writeWhole(const fs::path& path, std::string_view bytes) {
  FileSink sink(path);
  sink.write(bytes);
  sink.close();
}

std::string readWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

struct Converted {
  std::string page;
  const Case* source;
};

// Converts one store file into its page; nullopt when it is not one.
std::optional<std::string> convert(const std::string& name, const std::string& bytes,
                                   const PageSettings& base, const fs::path& folder,
                                   Catalogue& catalogue) {
  MemoryHost host;
  host.addFile("IN.DAT", bytes);
  std::unique_ptr<InputFile> file = host.openInput("IN.DAT");
  StoreReader reader(*file);
  std::optional<StoreHeader> header = readStoreHeader(reader, file->size());
  if (!header) return std::nullopt;
  PageSettings settings = base;
  settings.inputName = name;
  auto render = [&](ItemType type, const std::string& identity, auto write) {
    std::string page = catalogue.pageFor(type, identity);
    FileSink sink(folder / page);
    CatalogueEntry entry;
    {
      PageWriter writer(sink);
      entry = write(writer);
      writer.flush();
    }
    sink.close();
    entry.page = page;
    entry.identity = identity;
    catalogue.put(std::move(entry));
    return page;
  };
  switch (header->itemType) {
    case ItemType::ForumThread: {
      ThreadScan scan = buildThreadTable(reader, file->size(), false);
      if (scan.tooManyMessages) return std::nullopt;
      std::string identity = threadIdentity(*header, scan.table);
      ThreadItem thread(reader, *header, std::move(scan.table));
      return render(ItemType::ForumThread, identity,
                    [&](PageWriter& w) { return writeThreadPage(thread, settings, w); });
    }
    case ItemType::EmailMessage: {
      EmailItem item = readEmail(reader);
      return render(
          ItemType::EmailMessage, emailIdentity(*header, item),
          [&](PageWriter& w) { return writeEmailPage(item, *header, settings, w); });
    }
    case ItemType::ForumMessage: {
      ForumMessageItem item = readForumMessage(reader);
      return render(ItemType::ForumMessage, forumMessageIdentity(*header, item),
                    [&](PageWriter& w) {
                      return writeForumMessagePage(item, *header, settings, w);
                    });
    }
    case ItemType::DisplayArticle: {
      DisplayArticleItem item = readDisplayArticle(reader, *header);
      return render(ItemType::DisplayArticle, displayArticleIdentity(*header, item),
                    [&](PageWriter& w) {
                      return writeDisplayArticlePage(item, *header, settings, w);
                    });
    }
    case ItemType::EnsStory: {
      EnsStoryItem item = readEnsStory(reader, *header);
      return render(
          ItemType::EnsStory, ensStoryIdentity(*header, item),
          [&](PageWriter& w) { return writeEnsStoryPage(item, *header, settings, w); });
    }
  }
  return std::nullopt;
}

std::string treeJson(const std::map<int32_t, int32_t>& tree) {
  std::string out = "{";
  bool first = true;
  for (auto [number, parent] : tree) {
    if (!first) out += ",";
    first = false;
    out += "\"" + std::to_string(number) + "\":" + std::to_string(parent);
  }
  return out + "}";
}

}  // namespace

int main(int argc, char** argv) {
  PageSettings settings;
  size_t searchLimit = kSearchDataLimit;
  std::vector<std::string> args(argv + 1, argv + argc);
  while (!args.empty() && args.front().starts_with("--")) {
    if (args.front() == "--tree-order") {
      settings.treeOrder = true;
      args.erase(args.begin());
    } else if (args.front() == "--search-limit" && args.size() > 1) {
      searchLimit = std::stoul(args[1]);
      args.erase(args.begin(), args.begin() + 2);
    } else {
      break;
    }
  }
  if (args.size() < 3) {
    std::fprintf(stderr,
                 "usage: make_archive [--tree-order] [--search-limit BYTES] FOLDER "
                 "MANIFEST SET [STORE-FILE...]\n");
    return 2;
  }
  fs::path folder = args[0];
  fs::path manifestPath = args[1];
  std::string set = args[2];
  std::vector<Case> cases;
  if (set == "hostile") {
    hostileCases(cases);
  } else if (set == "first") {
    firstCases(cases);
  } else if (set == "second") {
    secondCases(cases);
  } else if (set != "samples") {
    std::fprintf(stderr, "make_archive: no set %s\n", set.c_str());
    return 2;
  }
  for (size_t i = 3; i < args.size(); ++i) {
    Case c;
    c.name = fs::path(args[i]).filename().string();
    c.bytes = readWhole(args[i]);
    c.kind = "file";
    cases.push_back(c);
  }

  fs::create_directories(folder);
  Catalogue catalogue;
  fs::path cataloguePath = folder / std::string(kCatalogueFile);
  if (!fs::exists(cataloguePath)) {
    std::printf("catalogue: missing\n");
  } else {
    CatalogueReading reading = readCatalogue(readWhole(cataloguePath));
    switch (reading.state) {
      case CatalogueState::Sound:
        std::printf("catalogue: sound\n");
        break;
      case CatalogueState::Damaged:
        std::printf("catalogue: damaged %lld %lld\n",
                    static_cast<long long>(reading.linesLeftOut),
                    static_cast<long long>(reading.firstBadLine));
        break;
      case CatalogueState::Foreign:
        std::printf("catalogue: foreign\n");
        break;
    }
    catalogue = std::move(reading.catalogue);
  }

  writeWhole(folder / std::string(kStyleSheetFile), styleSheet());
  writeWhole(folder / std::string(kSortScriptFile), sortScript());
  writeWhole(folder / std::string(kSearchScriptFile), searchScript());

  std::string manifest = "{\"pages\":[\n";
  bool firstPage = true;
  for (const Case& c : cases) {
    std::optional<std::string> page =
        convert(c.name, c.bytes, settings, folder, catalogue);
    if (!page) {
      std::fprintf(stderr, "make_archive: %s is not converted\n", c.name.c_str());
      return 1;
    }
    if (!firstPage) manifest += ",\n";
    firstPage = false;
    manifest += "{\"input\":" + jsonQuoted(c.name) + ",\"page\":" + jsonQuoted(*page) +
                ",\"kind\":" + jsonQuoted(c.kind) + ",\"subject\":\"" + hex(c.subject) +
                "\",\"messageCount\":" + std::to_string(c.messageCount) +
                ",\"tree\":" + (c.tree ? treeJson(*c.tree) : "null") + ",\"messages\":[";
    for (size_t m = 0; m < c.messages.size(); ++m) {
      manifest += (m ? "," : "") + c.messages[m];
    }
    manifest += "]}";
  }
  manifest += "\n],\"treeOrder\":" + std::string(settings.treeOrder ? "true" : "false") +
              ",\"items\":" + std::to_string(catalogue.entries().size()) + "}\n";

  // The index pages last.
  writeWhole(cataloguePath, catalogueText(catalogue));
  writeWhole(folder / std::string(kSearchDataFile), searchData(catalogue, searchLimit));
  writeWhole(folder / std::string(kSearchPageFile), searchPage());
  writeWhole(folder / std::string(kIndexPageFile), indexPage(catalogue));
  std::ofstream(manifestPath, std::ios::binary) << manifest;
  return 0;
}
