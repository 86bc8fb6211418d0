// Writes the sample store files shipped in samples/: one of each single-item
// type and three forum threads (a small one, one whose replies branch and
// leave the thread, and a large one of 300 messages), and in samples/damaged/
// the branching thread as a damaged disk gave it back. The output is fully
// determined by this program, so the files can be regenerated and compared
// byte for byte with the committed ones.
//
// Usage: make_samples DIRECTORY
#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "generated_text.h"
#include "store_builder.h"

namespace {

using kestron::testing::DisplayArticle;
using kestron::testing::Email;
using kestron::testing::EnsStory;
using kestron::testing::ForumMessage;
using kestron::testing::MailPart;
using kestron::testing::Random;
using kestron::testing::stamp;
using kestron::testing::Thread;
using kestron::testing::ThreadMessage;

std::string mailSample() {
  Email mail;
  mail.header.updated = stamp(12, 40, 9, 4, 3, 1996);
  mail.header.subject = "Hello";
  mail.date = stamp(5, 31, 9, 4, 3, 1996);
  mail.subject = "Hello";
  mail.senderName = "Ann Lee";
  mail.senderAddress = "A100";
  mail.to = {{"Bob", "B200"}};
  mail.cc = {{"Cy", "C300"}};
  mail.parts = {
      MailPart{0,
               "Hi Bob,\n"
               "\n"
               "Thank you for the seed catalogue. I have marked the roses we talked "
               "about on Sunday and will bring the list to the next club meeting, "
               "together with the notes on pruning.\n"
               "\n"
               "Order:\t3 Albertine @@ 4.50 each\n"
               "\t2 New Dawn @@ 5.25 each\n"
               "\n"
               "Cy, could you collect them from the station on Friday?\n"
               "\n"
               "Best wishes,\n"
               "Ann",
               std::nullopt}};
  return kestron::testing::buildEmail(mail);
}

// The parent number 7398 refers to a message that is not in this file, since a single forum
// message is stored without the one it answers.
std::string forumSample() {
  ForumMessage message;
  message.header.updated = stamp(0, 2, 18, 11, 3, 1996);
  message.header.subject = "Night trains";
  message.date = stamp(44, 57, 17, 11, 3, 1996);
  message.subject = "Night trains";
  message.senderName = "Dee Fox";
  message.senderAddress = "D400";
  message.to = {{"Eve Gray", "E500"}};
  message.messageNumber = 7412;
  message.parentNumber = 7398;
  message.sectionName = "Timetables";
  message.flags = 4;
  message.forumName = "Rail; Europe";
  message.text =
      "Eve,\n"
      "\n"
      "the sleeper from Paris still leaves at 21:04, but from May it stops "
      "in Dijon instead of Lyon. Couchettes are bookable ninety days ahead; "
      "the four-berth ones sell out first.\n"
      "\n"
      "Dee";
  return kestron::testing::buildForumMessage(message);
}

std::string articleSample() {
  DisplayArticle article;
  article.header.updated = stamp(30, 15, 8, 1, 4, 1996);
  article.header.subject = "Spring show rules";
  article.header.sectionName = "Club news";
  article.header.forumName = "Gardening";
  article.text =
      "SPRING SHOW 1996 -- RULES FOR EXHIBITORS@b\n"
      "\n"
      "1. Entries must be staged by 10:00 on the morning of the show; late "
      "entries will be accepted only if the judges have not yet begun.\n"
      "2. Each exhibitor may enter at most three vases in any one class.\n"
      "3. Prizes:\tfirst 10 points, second 6 points, third 3 points.\n"
      "\n"
      "Questions go to the show secretary, who reads this section every "
      "evening.";
  return kestron::testing::buildDisplayArticle(article);
}

// The story carries two times, 06:20 for the story itself and 06:45 for the header, so a converter
// that mixes them up gives visibly different output.
std::string storySample() {
  EnsStory story;
  story.header.updated = stamp(0, 45, 6, 12, 3, 1996);
  story.header.subject = "Storm closes mountain passes";
  story.header.sectionName = "Weather";
  story.header.forumName = "Newswire";
  story.date = stamp(0, 20, 6, 12, 3, 1996);
  story.firstString = "Weather";
  story.secondString = "Europe";
  story.text =
      "GENEVA (ENS) -- Heavy snow closed three Alpine passes overnight and "
      "left several hundred drivers waiting in valley towns on Tuesday.\n"
      "Police said the roads would reopen once the avalanche risk had been "
      "checked, probably not before Wednesday noon.";
  return kestron::testing::buildEnsStory(story);
}

ThreadMessage message(int32_t number, int32_t parent, std::string fromName,
                      std::string fromAddress, std::string toName, std::string toAddress,
                      std::string text) {
  ThreadMessage m;
  m.number = number;
  m.parent = parent;
  m.fromName = std::move(fromName);
  m.fromAddress = std::move(fromAddress);
  m.toName = std::move(toName);
  m.toAddress = std::move(toAddress);
  m.text = std::move(text);
  return m;
}

std::string threadSample() {
  Thread thread;
  thread.header.updated = stamp(0, 30, 20, 6, 3, 1996);
  thread.header.forumName = "Gardening";
  thread.header.sectionName = "Roses";
  thread.header.subject = "Pruning";
  ThreadMessage first =
      message(501, 0, "Ann Lee", "A100", "All", "",
              "When is the right time to prune climbing roses? Mine have grown "
              "over the shed roof.");
  first.posted = stamp(10, 12, 19, 5, 3, 1996);
  ThreadMessage reply =
      message(502, 501, "Bob Roe", "B200", "Ann Lee", "A100",
              "Late winter, before the buds break. Cut the oldest stems to the "
              "ground and tie the young ones in flat.");
  reply.flags = 4;
  reply.posted = stamp(48, 3, 8, 6, 3, 1996);
  thread.messages = {first, reply};
  return kestron::testing::buildThread(thread);
}

Thread treeThread() {
  Thread thread;
  thread.header.updated = stamp(0, 0, 22, 20, 3, 1996);
  thread.header.forumName = "Astronomy";
  thread.header.sectionName = "Telescopes";
  thread.header.subject = "First telescope";
  thread.messages = {
      message(501, 0, "Gus Hale", "G600", "All", "",
              "Which telescope would you buy for a twelve-year-old?"),
      message(502, 501, "Ivy Kerr", "I700", "Gus Hale", "G600",
              "A small refractor on a simple mount."),
      message(503, 501, "Jon Lamb", "J800", "Gus Hale", "G600",
              "Binoculars first, then decide."),
      message(504, 502, "Gus Hale", "G600", "Ivy Kerr", "I700", "How small is small?"),
      message(505, 504, "Ivy Kerr", "I700", "Gus Hale", "G600",
              "70 mm is plenty for the Moon and Saturn."),
      message(506, 502, "Kim Moss", "K900", "Ivy Kerr", "I700",
              "Avoid the ones sold by magnification."),
      message(507, 480, "Lou Nash", "L110", "Mia Orr", "M120",
              "Back to the filter question from last week."),
      message(508, 507, "Mia Orr", "M120", "Lou Nash", "L110",
              "A solar filter must cover the front of the tube."),
  };
  for (size_t i = 0; i < thread.messages.size(); ++i) {
    thread.messages[i].posted =
        stamp(0, static_cast<int>(7 * i % 60), 20 + static_cast<int>(i / 4), 18, 3, 1996);
  }
  return thread;
}

std::string treeSample() { return kestron::testing::buildThread(treeThread()); }

// The tree sample as a disk gave it back that read 64 bytes as zeros: they
// cover the fields and the first bytes of the text of message 504.
std::string damagedTreeSample() {
  const Thread thread = treeThread();
  std::string bytes = kestron::testing::buildThread(thread);
  kestron::testing::ByteBuilder before;
  kestron::testing::Header header = thread.header;
  header.itemType = 3;
  kestron::testing::appendHeader(before, header);
  before.i16(0);
  for (const ThreadMessage& m : thread.messages) {
    if (m.number == 504) break;
    kestron::testing::appendThreadRecord(before, m);
  }
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(before.size()), 64, '\0');
  return bytes;
}

const char* const kWords[] = {
    "the",      "club",       "meeting", "trains",  "timetable", "station", "weekend",
    "route",    "ticket",     "night",   "sleeper", "coach",     "border",  "winter",
    "summer",   "late",       "early",   "cheap",   "fast",      "slow",    "change",
    "platform", "connection", "delay",   "and",     "but",       "which",   "often",
    "never",    "always",     "we",      "you",     "they",      "took",    "missed",
    "booked",   "found",      "asked",   "heard",   "is",        "was",     "will",
    "on",       "at",         "from",    "to",      "with",      "a",
};

struct Person {
  const char* name;
  const char* address;
};

const Person kPeople[] = {
    {"Ann Lee", "A100"},  {"Bob Roe", "B200"},  {"Cy Dunn", "C300"},
    {"Dee Fox", "D400"},  {"Eve Gray", "E500"}, {"Gus Hale", "G600"},
    {"Ivy Kerr", "I700"}, {"Jon Lamb", "J800"}, {"Kim Moss", "K900"},
    {"Lou Nash", "L110"}, {"Mia Orr", "M120"},  {"Ned Park", "N130"},
};
// Both counts follow the arrays, so a new entry can be drawn at once without touching any other
// code.
constexpr uint32_t kPeopleCount = sizeof(kPeople) / sizeof(kPeople[0]);
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Draws the length first, 5 to 16 words, and then one word per step; the same word may come up
// twice in a row.
std::string sentence(Random& random) {
  std::string text;
  uint32_t words = 5 + random.below(12);
  for (uint32_t w = 0; w < words; ++w) {
    std::string word = kWords[random.below(kWordCount)];
    // Shifts the first letter to upper case: 't' is 116, and 116 - 97 + 65 gives 84, which is 'T'.
    if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (w > 0) text += ' ';
    text += word;
  }
  return text + ".";
}

// Builds one to three paragraphs of one to four sentences each, so a body is never empty and has
// at most 12 sentences. Separators go before every item but the first, which leaves no trailing
// space or newline.
std::string body(Random& random) {
  std::string text;
  uint32_t paragraphs = 1 + random.below(3);
  for (uint32_t p = 0; p < paragraphs; ++p) {
    if (p > 0) text += "\n\n";
    uint32_t sentences = 1 + random.below(4);
    for (uint32_t s = 0; s < sentences; ++s) {
      if (s > 0) text += ' ';
      text += sentence(random);
    }
  }
  return text;
}

std::string largeSample() {
  constexpr int kMessages = 300;
  constexpr int32_t kFirstNumber = 1200;
  // The generator is local and has a fixed seed, so the other samples cannot disturb this one.
  // Every draw below depends on those before it: adding, dropping or moving one changes all that
  // follows.
  Random random(1996);
  Thread thread;
  thread.header.updated = stamp(0, 10, 23, 30, 4, 1996);
  thread.header.forumName = "Rail; Europe";
  thread.header.sectionName = "Night trains";
  thread.header.subject = "Sleepers across the Alps";

  // These two run in parallel: numbers[k] and authors[k] describe message k. They grow at the end
  // of each pass, so while a parent is being chosen they hold only earlier messages and none can
  // answer itself.
  std::vector<int32_t> numbers;
  std::vector<uint32_t> authors;
  int32_t number = kFirstNumber;
  for (int i = 0; i < kMessages; ++i) {
    // Three times in four the number goes up by one, otherwise by one to five, which leaves gaps.
    // Numbers rise strictly and are therefore unique; the first lies between 1201 and 1205.
    number += 1 + static_cast<int32_t>(random.below(4) == 0 ? random.below(5) : 0);
    int32_t parent = 0;
    // Out of 100 rolls, 4 start a topic, 2 point outside the thread, 49 answer a recent message
    // and 45 answer any earlier one. The first message draws a roll too, although it ignores the
    // value.
    uint32_t roll = random.below(100);
    if (i == 0) {
      parent = 0;
    } else if (roll < 4) {
      parent = 0;  // a new topic inside the thread
    } else if (roll < 6) {
      // Gives 1110 to 1199, below every number used in this thread, so the parent is certain to be
      // absent. A draw of 9, for example, gives 1190.
      parent = kFirstNumber - 1 - static_cast<int32_t>(random.below(90));
    } else if (roll < 55) {
      // often an answer to one of the last few messages
      size_t back = random.below(std::min<uint32_t>(8, static_cast<uint32_t>(i)));
      // The list holds i entries here and back is less than both 8 and i, so the index cannot go
      // below zero. With i = 3, back is 0 to 2 and selects entry 2, 1 or 0.
      parent = numbers[numbers.size() - 1 - back];
    } else {
      parent = numbers[random.below(static_cast<uint32_t>(numbers.size()))];
    }
    uint32_t author = random.below(kPeopleCount);
    // Starting with the author marks the case of no match: a parent of 0 or one outside the thread
    // is not found below, and the addressee stays equal to the author.
    uint32_t addressee = author;
    for (size_t k = 0; k < numbers.size(); ++k) {
      if (numbers[k] == parent) addressee = authors[k];
    }
    ThreadMessage m;
    m.number = number;
    m.parent = parent;
    m.fromName = kPeople[author].name;
    m.fromAddress = kPeople[author].address;
    // Besides new topics, this covers replies to an absent parent and replies to one's own
    // message. All are addressed to "All", with no address set.
    if (parent == 0 || addressee == author) {
      m.toName = "All";
    } else {
      m.toName = kPeople[addressee].name;
      m.toAddress = kPeople[addressee].address;
    }
    m.flags = random.below(25) == 0 ? 4 : 0;
    // One draw per statement: argument order must not decide the bytes.
    int second = static_cast<int>(random.below(60));
    int minute = static_cast<int>(random.below(60));
    // Hours run from 6 to 22 and eleven messages share a day, so the last one, i = 299, falls on
    // 28 April, before the header's update time. From i = 330 the day would be 31, which April
    // lacks. Times do not follow the numbers: i = 16 is posted at hour 22 and i = 17 at hour 6 of
    // the same day.
    m.posted = stamp(second, minute, 6 + i % 17, 1 + i / 11, 4, 1996);
    m.text = body(random);
    numbers.push_back(number);
    authors.push_back(author);
    // The message is moved away here, which is why its number and author were stored from the
    // local variables.
    thread.messages.push_back(std::move(m));
  }
  return kestron::testing::buildThread(thread);
}

bool writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps newlines in the data from being translated on platforms that do so. An
  // existing file is overwritten, but a missing directory is not created.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered data may reach the disk only now, and a full disk can show up
  // at this point.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_samples DIRECTORY\n");
    return 2;
  }
  std::string directory = argv[1];
  if (!directory.empty() && directory.back() != '/') directory += '/';
  struct Sample {
    const char* name;
    std::string bytes;
  };
  const Sample samples[] = {
      {"MAIL.DAT", mailSample()},       {"FORUM.DAT", forumSample()},
      {"ARTICLE.DAT", articleSample()}, {"STORY.DAT", storySample()},
      {"THREAD.DAT", threadSample()},   {"TREE.DAT", treeSample()},
      {"LARGE.DAT", largeSample()},     {"damaged/TREE.DAT", damagedTreeSample()},
  };
  std::error_code failed;
  std::filesystem::create_directories(directory + "damaged", failed);
  for (const Sample& sample : samples) {
    if (!writeFile(directory + sample.name, sample.bytes)) {
      std::fprintf(stderr, "make_samples: cannot write %s%s\n", directory.c_str(),
                   sample.name);
      return 1;
    }
  }
  return 0;
}
