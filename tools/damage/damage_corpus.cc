#include "damage_corpus.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "generated_text.h"
#include "store_builder.h"

namespace kestron::damage {
namespace {

using testing::Random;

// Spreads a seed and a number over the whole state, so that neighbouring
// items and damages draw unrelated sequences.
uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

constexpr const char* kFirstNames[] = {
    "Ann",  "Bob", "Cy",   "Dee",  "Eve",    "Gus",    "Ivy",   "Jon",
    "Kim",  "Lou", "Mae",  "Ned",  "Olga",   "Pete",   "Rosa",  "Sam",
    "Tess", "Uli", "Vera", "Walt", "Yvonne", "Zoltan", "Agnes", "Brendan"};
constexpr const char* kLastNames[] = {
    "Lee",  "Roe",  "Dunn",  "Fox",    "Gray",    "Hale",  "Kerr",   "Lamb",
    "Moss", "Nash", "Orr",   "Price",  "Quinn",   "Reid",  "Stone",  "Tate",
    "Vane", "Webb", "Young", "Abbott", "Bramley", "Crane", "Dalton", "Ellery"};
constexpr const char* kTopics[] = {
    "Pruning climbers", "Night trains",  "Eyepiece choice",  "Frost in April",
    "Club meeting",     "Seed exchange", "Timetable change", "Compost heaps",
    "Greenhouse heat",  "Planet season", "Sleeper tickets",  "Mount repairs"};

struct Person {
  std::string name;
  std::string address;
};

Person pickPerson(Random& random) {
  Person p;
  p.name = kFirstNames[random.below(std::size(kFirstNames))];
  p.name += ' ';
  p.name += kLastNames[random.below(std::size(kLastNames))];
  p.address = static_cast<char>('A' + random.below(26));
  p.address += std::to_string(10000 + random.below(90000));
  return p;
}

// A calendar clock that moves forward by minutes.
struct Clock {
  int year, month, day, hour, minute, second;

  static int daysIn(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }
  void advance(int minutes, int newSecond) {
    minute += minutes;
    second = newSecond;
    hour += minute / 60;
    minute %= 60;
    day += hour / 24;
    hour %= 24;
    while (day > daysIn(month, year)) {
      day -= daysIn(month, year);
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
  }
  Stamp stamp() const { return testing::stamp(second, minute, hour, day, month, year); }
};

Clock startClock(Random& random) {
  Clock c{
      1991 + static_cast<int>(random.below(9)), 1 + static_cast<int>(random.below(12)),
      1 + static_cast<int>(random.below(28)),   static_cast<int>(random.below(24)),
      static_cast<int>(random.below(60)),       static_cast<int>(random.below(60))};
  return c;
}

std::string topic(Random& random) { return kTopics[random.below(std::size(kTopics))]; }

// A text as people type it, without the empty lines and the code closing
// a line that a text generated in one piece ends with.
std::string typedText(Random& random, size_t bytes) {
  std::string text = testing::letterBody(random, bytes);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "@b") == 0) {
    text.resize(text.size() - 2);
  }
  return text;
}

int checkValue(char separator, std::string_view digits) {
  static constexpr int kWeights[] = {1, 3, 5, 7, 9, 11, 15, 17, 19, 21};
  int sum = separator * 23;
  for (size_t i = 0; i < digits.size(); ++i) {
    sum += (digits[i] - '0') * kWeights[i % std::size(kWeights)];
  }
  return sum % 26;
}

bool changesAny(const Damage& damage, const std::string& sound, Span span) {
  switch (damage.kind) {
    case DamageKind::kSound:
      return false;
    case DamageKind::kByteFlipped:
    case DamageKind::kFourBytesFlipped:
      return std::any_of(damage.flipped.begin(), damage.flipped.end(),
                         [&](size_t at) { return span.contains(at); });
    case DamageKind::kSectorZeroed: {
      size_t from = std::max(span.begin, damage.at);
      size_t to = std::min(span.end, damage.at + damage.length);
      for (size_t at = from; at < to; ++at) {
        if (sound[at] != '\0') return true;
      }
      return false;
    }
    case DamageKind::kBytesCutOut:
      return span.begin < damage.at + damage.length && damage.at < span.end;
    case DamageKind::kCutShort:
      return span.end > damage.at;
  }
  return false;
}

// The first byte of the sound file that the damage changed.
size_t firstChange(const Damage& damage, const std::string& sound) {
  switch (damage.kind) {
    case DamageKind::kSound:
      return sound.size();
    case DamageKind::kByteFlipped:
    case DamageKind::kFourBytesFlipped:
      return *std::min_element(damage.flipped.begin(), damage.flipped.end());
    case DamageKind::kSectorZeroed:
      for (size_t at = damage.at; at < damage.at + damage.length; ++at) {
        if (sound[at] != '\0') return at;
      }
      return sound.size();
    case DamageKind::kBytesCutOut:
    case DamageKind::kCutShort:
      return damage.at;
  }
  return sound.size();
}

}  // namespace

const char* damageName(DamageKind kind) {
  switch (kind) {
    case DamageKind::kSound:
      return "sound";
    case DamageKind::kByteFlipped:
      return "one byte flipped";
    case DamageKind::kSectorZeroed:
      return "sector zeroed";
    case DamageKind::kBytesCutOut:
      return "bytes cut out";
    case DamageKind::kCutShort:
      return "cut short";
    case DamageKind::kFourBytesFlipped:
      return "four bytes flipped";
  }
  return "";
}

char damageLetter(DamageKind kind) {
  static constexpr char kLetters[] = {'S', 'F', 'Z', 'X', 'C', 'Q'};
  return kLetters[static_cast<int>(kind)];
}

const char* reachName(DamageReach reach) {
  switch (reach) {
    case DamageReach::kNone:
      return "none";
    case DamageReach::kContents:
      return "contents";
    case DamageReach::kCleanCut:
      return "clean cut";
    case DamageReach::kLayout:
      return "layout";
  }
  return "";
}

std::string markerWord(char prefix, int item, char separator, int number, int digits) {
  char itemDigits[16];
  char numberDigits[16];
  std::snprintf(itemDigits, sizeof itemDigits, "%04d", item % 10000);
  std::snprintf(numberDigits, sizeof numberDigits, "%0*d", digits, number);
  std::string all = std::string(itemDigits) + numberDigits;
  std::string word(1, prefix);
  word += itemDigits;
  word += separator;
  word += numberDigits;
  word += static_cast<char>('a' + checkValue(separator, all));
  return word;
}

size_t markerEnd(std::string_view text, size_t at, char prefix, char separator,
                 int digits) {
  size_t length = 1 + 4 + 1 + static_cast<size_t>(digits) + 1;
  if (at + length > text.size() || text[at] != prefix || text[at + 5] != separator) {
    return 0;
  }
  std::string all;
  for (size_t i = at + 1; i < at + length - 1; ++i) {
    if (i == at + 5) continue;
    if (text[i] < '0' || text[i] > '9') return 0;
    all += text[i];
  }
  if (text[at + length - 1] != 'a' + checkValue(separator, all)) return 0;
  return at + length;
}

SoundItem buildThreadItem(uint32_t seed, int index) {
  Random random(mix(seed, static_cast<uint32_t>(2 * index + 1)));
  SoundItem item;
  item.kind = ItemKind::kThread;
  item.index = index;

  std::vector<Person> people(3 + random.below(12));
  for (Person& p : people) p = pickPerson(random);
  testing::Thread thread;
  thread.header.subject = topic(random);
  thread.header.sectionName = random.below(2) == 0 ? "General" : "Questions";
  thread.header.forumName = random.below(2) == 0 ? "Gardening" : "Rail travel";
  uint32_t preamble = random.below(3) == 0 ? 0 : 4 + random.below(20);
  for (uint32_t i = 0; i < preamble; ++i) {
    thread.preamble += static_cast<char>(random.below(4) == 0 ? random.below(256) : 0);
  }

  Clock clock = startClock(random);
  int count = 10 + static_cast<int>(random.below(121));
  int32_t number = 100000 + static_cast<int32_t>(random.below(900000));
  std::vector<int> senders;
  for (int i = 0; i < count; ++i) {
    ThreadMessageTruth m;
    number += 1 + static_cast<int32_t>(random.below(4) == 0 ? random.below(60) : 0);
    m.number = number;
    int parent = -1;
    if (i == 0) {
      m.parent = random.below(10) == 0
                     ? number - 1 - static_cast<int32_t>(random.below(500))
                     : 0;
    } else if (random.below(15) == 0) {
      m.parent = 0;
    } else {
      parent = random.below(3) == 0 ? i - 1 : static_cast<int>(random.below(i));
      m.parent = item.messages[static_cast<size_t>(parent)].number;
    }
    int sender = static_cast<int>(random.below(static_cast<uint32_t>(people.size())));
    senders.push_back(sender);
    m.fromName = people[static_cast<size_t>(sender)].name;
    m.fromAddress = people[static_cast<size_t>(sender)].address;
    if (parent >= 0) {
      m.toName = item.messages[static_cast<size_t>(parent)].fromName;
      m.toAddress = item.messages[static_cast<size_t>(parent)].fromAddress;
    } else {
      m.toName = "All";
    }
    m.flags = random.below(12) == 0 ? 4 : 0;
    clock.advance(1 + static_cast<int>(random.below(random.below(5) == 0 ? 4000 : 300)),
                  static_cast<int>(random.below(60)));
    m.posted = clock.stamp();
    m.marker = markerWord('q', index, 'x', i + 1, 4);
    size_t bytes =
        random.below(30) == 0 ? 3000 + random.below(9000) : 60 + random.below(1800);
    m.text = m.marker + " " + testing::letterBody(random, bytes);
    item.messages.push_back(std::move(m));
  }
  thread.header.updated = clock.stamp();
  for (const ThreadMessageTruth& m : item.messages) {
    testing::ThreadMessage built;
    built.number = m.number;
    built.parent = m.parent;
    built.posted = m.posted;
    built.fromName = m.fromName;
    built.fromAddress = m.fromAddress;
    built.toName = m.toName;
    built.toAddress = m.toAddress;
    built.flags = m.flags;
    built.text = m.text;
    thread.messages.push_back(std::move(built));
  }
  item.bytes = testing::buildThread(thread);

  ThreadLayout layout = walkThread(Bytes{item.bytes});
  item.structural = layout.structural;
  item.recordEnds.push_back(layout.recordsStart);
  for (size_t i = 0; i < layout.records.size() && i < item.messages.size(); ++i) {
    item.messages[i].record = layout.records[i].record;
    if (i + 1 < layout.records.size())
      item.recordEnds.push_back(layout.records[i].record.end);
  }
  return item;
}

SoundItem buildEmailItem(uint32_t seed, int index) {
  Random random(mix(seed, static_cast<uint32_t>(2 * index + 2)));
  SoundItem item;
  item.kind = ItemKind::kEmail;
  item.index = index;

  testing::Email mail;
  Clock clock = startClock(random);
  mail.date = clock.stamp();
  clock.advance(static_cast<int>(random.below(3000)), static_cast<int>(random.below(60)));
  mail.header.updated = clock.stamp();
  mail.subject = topic(random);
  mail.header.subject = mail.subject;
  Person sender = pickPerson(random);
  mail.senderName = sender.name;
  mail.senderAddress = sender.address;
  auto recipients = [&](uint32_t most) {
    std::vector<testing::Recipient> list(1 + random.below(most));
    for (testing::Recipient& r : list) {
      Person p = pickPerson(random);
      r = {p.name, p.address};
    }
    return list;
  };
  mail.to = recipients(3);
  if (random.below(6) == 0) mail.furtherTo = recipients(2);
  if (random.below(3) == 0) mail.cc = recipients(2);
  if (random.below(10) == 0) mail.bc = recipients(1);
  if (random.below(12) == 0) mail.furtherCc = recipients(2);
  if (random.below(20) == 0) mail.furtherBc = recipients(1);

  int textParts = 1 + static_cast<int>(random.below(9));
  int attachmentAt =
      random.below(4) == 0
          ? static_cast<int>(random.below(static_cast<uint32_t>(textParts + 1)))
          : -1;
  int written = 0;
  for (int i = 0; i <= textParts; ++i) {
    if (i == attachmentAt) {
      MailPartTruth attachment;
      attachment.kind = 3;  // a file, whose bytes the store does not hold
      item.parts.push_back(attachment);
    }
    if (i == textParts) break;
    MailPartTruth part;
    part.kind = random.below(6) == 0 ? 5 : 0;
    ++written;
    part.startMarker = markerWord('p', index, 's', written, 2);
    part.endMarker = markerWord('p', index, 'e', written, 2);
    part.text = part.startMarker + " " + typedText(random, 40 + random.below(1500)) +
                " " + part.endMarker;
    item.parts.push_back(std::move(part));
  }
  for (const MailPartTruth& part : item.parts) {
    mail.parts.push_back(testing::MailPart{part.kind, part.text, std::nullopt});
  }
  item.bytes = testing::buildEmail(mail);

  MailLayout layout = walkMail(Bytes{item.bytes});
  item.structural = layout.structural;
  for (size_t i = 0; i < layout.parts.size() && i < item.parts.size(); ++i) {
    item.parts[i].entry = layout.parts[i].entry;
    item.parts[i].textBytes = layout.parts[i].text;
  }
  return item;
}

SoundItem buildItem(uint32_t seed, const CorpusSize& size, int serial) {
  if (serial < size.threads) return buildThreadItem(seed, serial + 1);
  return buildEmailItem(seed, serial - size.threads + 1);
}

Damage chooseDamage(DamageKind kind, const SoundItem& item, uint32_t seed) {
  uint32_t stream = static_cast<uint32_t>(item.index * 16 + static_cast<int>(kind)) +
                    (item.kind == ItemKind::kEmail ? 0x40000000u : 0u);
  Random random(mix(seed ^ 0x5EC7u, stream));
  const uint32_t size = static_cast<uint32_t>(item.bytes.size());
  Damage damage;
  damage.kind = kind;
  switch (kind) {
    case DamageKind::kSound:
      break;
    case DamageKind::kByteFlipped:
    case DamageKind::kFourBytesFlipped: {
      size_t flips = kind == DamageKind::kByteFlipped ? 1 : 4;
      while (damage.flipped.size() < flips) {
        size_t at = random.below(size);
        if (std::find(damage.flipped.begin(), damage.flipped.end(), at) !=
            damage.flipped.end()) {
          continue;
        }
        damage.flipped.push_back(at);
        damage.masks.push_back(static_cast<uint8_t>(1 + random.below(255)));
      }
      break;
    }
    case DamageKind::kSectorZeroed: {
      uint32_t sectors = (size + 511) / 512;
      damage.at = size_t{512} * random.below(sectors);
      damage.length = std::min<size_t>(512, size - damage.at);
      break;
    }
    case DamageKind::kBytesCutOut:
      damage.length = 1 + random.below(200);
      damage.at = random.below(size - static_cast<uint32_t>(damage.length));
      break;
    case DamageKind::kCutShort:
      damage.at = 1 + random.below(size - 1);
      break;
  }
  return damage;
}

size_t damagedOffset(const Damage& damage, size_t at) {
  if (damage.kind == DamageKind::kBytesCutOut && at >= damage.at + damage.length) {
    return at - damage.length;
  }
  return at;
}

DamagedItem damageItem(const SoundItem& item, const Damage& damage) {
  DamagedItem out;
  out.sound = &item;
  out.damage = damage;
  out.bytes = item.bytes;
  switch (damage.kind) {
    case DamageKind::kSound:
      break;
    case DamageKind::kByteFlipped:
    case DamageKind::kFourBytesFlipped:
      for (size_t i = 0; i < damage.flipped.size(); ++i) {
        out.bytes[damage.flipped[i]] = static_cast<char>(
            static_cast<uint8_t>(out.bytes[damage.flipped[i]]) ^ damage.masks[i]);
      }
      break;
    case DamageKind::kSectorZeroed:
      std::fill_n(out.bytes.begin() + static_cast<std::ptrdiff_t>(damage.at),
                  damage.length, '\0');
      break;
    case DamageKind::kBytesCutOut:
      out.bytes.erase(damage.at, damage.length);
      break;
    case DamageKind::kCutShort:
      out.bytes.resize(damage.at);
      break;
  }

  const size_t first = firstChange(damage, item.bytes);
  auto mark = [&](Span span) {
    out.touched.push_back(changesAny(damage, item.bytes, span));
    out.behindDamage.push_back(span.begin >= first);
  };
  if (item.kind == ItemKind::kThread) {
    for (const ThreadMessageTruth& m : item.messages) mark(m.record);
  } else {
    for (const MailPartTruth& p : item.parts) {
      bool touched = changesAny(damage, item.bytes, p.entry) ||
                     changesAny(damage, item.bytes, p.textBytes);
      out.touched.push_back(touched);
      out.behindDamage.push_back(isTextPart(p.kind) && p.textBytes.begin >= first);
    }
  }

  if (damage.kind == DamageKind::kSound) {
    out.reach = DamageReach::kNone;
  } else if (damage.kind == DamageKind::kBytesCutOut) {
    out.reach = DamageReach::kLayout;
  } else if (damage.kind == DamageKind::kCutShort) {
    bool clean = std::find(item.recordEnds.begin(), item.recordEnds.end(), damage.at) !=
                 item.recordEnds.end();
    out.reach = clean ? DamageReach::kCleanCut : DamageReach::kLayout;
  } else if (std::any_of(item.structural.begin(), item.structural.end(),
                         [&](Span s) { return changesAny(damage, item.bytes, s); })) {
    out.reach = DamageReach::kLayout;
  } else {
    out.reach = out.bytes == item.bytes ? DamageReach::kNone : DamageReach::kContents;
  }

  char name[32];
  std::snprintf(name, sizeof name, "%c%04d%c.DAT",
                item.kind == ItemKind::kThread ? 'T' : 'M', item.index % 10000,
                damageLetter(damage.kind));
  out.fileName = name;
  return out;
}

std::vector<DamagedItem> itemVariants(const SoundItem& item, uint32_t seed) {
  std::vector<DamagedItem> variants;
  for (int k = 0; k < kDamageKinds; ++k) {
    DamageKind kind = static_cast<DamageKind>(k);
    variants.push_back(damageItem(item, chooseDamage(kind, item, seed)));
  }
  return variants;
}

}  // namespace kestron::damage
