// Writes the speed corpus: 24 forum threads of 1,000 messages, 120 e-mail
// messages and 120 display articles with typed-looking text (about 57 MB),
// as T01.DAT ... T24.DAT, M001.DAT ... M120.DAT and A001.DAT ... A120.DAT.
// The bytes are fully determined by this program, so a corpus made at one
// commit converts exactly like one made at another.
//
// Usage: make_corpus DIRECTORY
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "generated_text.h"
#include "store_builder.h"

namespace {

using namespace kestron::testing;

constexpr int kThreads = 24;
constexpr int kThreadMessages = 1000;
constexpr int kEmails = 120;
constexpr int kArticles = 120;

const char* const kNames[] = {"Ann Lee",  "Bob Roe",  "Cy Dunn",  "Dee Fox",
                              "Eve Gray", "Gus Hale", "Ivy Kerr", "Jon Lamb"};

const char* pickName(Random& random) { return kNames[random.below(8)]; }

// A letter and a number of three digits, such as an address "A123".
std::string address(char letter, Random& random) {
  std::string text(1, letter);
  text += std::to_string(100 + random.below(900));
  return text;
}

std::string numbered(char letter, int number, int digits) {
  char name[16];
  std::snprintf(name, sizeof name, "%c%0*d.DAT", letter, digits, number);
  return name;
}

// Replies answer an earlier message at random; about one in twenty starts a
// new branch, and now and then a reply answers the message just before it,
// so that some branches run deep.
std::string thread(Random& random, int index) {
  Thread t;
  t.header.subject = "Thread number " + std::to_string(index);
  t.header.sectionName = "Section";
  t.header.forumName = "Forum";
  int32_t first = 10000 * index;
  for (int i = 0; i < kThreadMessages; ++i) {
    ThreadMessage m;
    m.number = first + i;
    uint32_t link = random.below(20);
    if (i == 0 || link == 0) {
      m.parent = 0;
    } else if (link < 6) {
      m.parent = first + i - 1;
    } else {
      m.parent = first + static_cast<int32_t>(random.below(static_cast<uint32_t>(i)));
    }
    m.fromName = pickName(random);
    m.fromAddress = address('A', random);
    m.toName = pickName(random);
    m.flags = random.below(10) == 0 ? 4 : 0;
    // Drawn one by one: the order in which a call's arguments are worked
    // out differs between compilers and processors. (This is the order
    // the corpus has always had.)
    const int month = 1 + static_cast<int>(random.below(12));
    const int day = 1 + static_cast<int>(random.below(28));
    const int hour = static_cast<int>(random.below(24));
    const int minute = static_cast<int>(random.below(60));
    const int second = static_cast<int>(random.below(60));
    m.posted = stamp(second, minute, hour, day, month, 1996);
    m.text = letterBody(random, 1400 + random.below(1000));
    t.messages.push_back(std::move(m));
  }
  return buildThread(t);
}

std::string email(Random& random, int index) {
  Email e;
  e.header.subject = "Mail number " + std::to_string(index);
  e.subject = e.header.subject;
  e.senderName = pickName(random);
  e.senderAddress = address('S', random);
  e.to = {{pickName(random), "T200"}};
  if (random.below(3) == 0) e.cc = {{pickName(random), "C300"}};
  // Most bodies are one chunk; some are long enough to need two.
  size_t bytes =
      random.below(6) == 0 ? 34000 + random.below(30000) : 4000 + random.below(40000);
  std::string text = letterBody(random, bytes);
  if (text.size() > 65534) text.resize(65534);
  e.parts = {MailPart{0, std::move(text), std::nullopt}};
  return buildEmail(e);
}

std::string article(Random& random, int index) {
  DisplayArticle a;
  a.header.subject = "Article number " + std::to_string(index);
  a.header.sectionName = "News";
  a.header.forumName = "Forum";
  a.text = letterBody(random, 8000 + random.below(40000));
  return buildDisplayArticle(a);
}

bool write(const std::string& directory, const std::string& name,
           const std::string& bytes) {
  std::ofstream out(directory + "/" + name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) return true;
  std::fprintf(stderr, "make_corpus: cannot write %s/%s\n", directory.c_str(),
               name.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
    return 2;
  }
  const std::string directory = argv[1];
  Random random(1996);
  size_t total = 0;
  for (int i = 1; i <= kThreads; ++i) {
    std::string bytes = thread(random, i);
    if (!write(directory, numbered('T', i, 2), bytes)) return 1;
    total += bytes.size();
  }
  for (int i = 1; i <= kEmails; ++i) {
    std::string bytes = email(random, i);
    if (!write(directory, numbered('M', i, 3), bytes)) return 1;
    total += bytes.size();
  }
  for (int i = 1; i <= kArticles; ++i) {
    std::string bytes = article(random, i);
    if (!write(directory, numbered('A', i, 3), bytes)) return 1;
    total += bytes.size();
  }
  std::printf("%s: %d files, %zu bytes\n", directory.c_str(),
              kThreads + kEmails + kArticles, total);
  return 0;
}
