#include "generated_text.h"

#include <iterator>
#include <string_view>

namespace kestron::testing {
namespace {

constexpr std::string_view kWords[] = {
    "the",
    "and",
    "of",
    "to",
    "a",
    "in",
    "is",
    "that",
    "for",
    "it",
    "with",
    "as",
    "was",
    "on",
    "be",
    "at",
    "by",
    "this",
    "have",
    "from",
    "or",
    "one",
    "had",
    "not",
    "garden",
    "roses",
    "pruning",
    "winter",
    "spring",
    "frost",
    "station",
    "timetable",
    "sleeper",
    "platform",
    "connection",
    "delay",
    "telescope",
    "mount",
    "eyepiece",
    "planet",
    "meeting",
    "club",
    "catalogue",
    "seedlings",
    "greenhouse",
    "compost",
    "weather",
    "morning",
    "evening",
    "tomorrow",
    "yesterday",
    "probably",
    "certainly",
    "although",
    "recommendation",
    "unfortunately",
    "neighbourhood",
    "approximately",
};

std::string_view pickWord(Random& random) {
  return kWords[random.below(static_cast<uint32_t>(std::size(kWords)))];
}

}  // namespace

std::string messageBody(Random& random, size_t bytes) {
  std::string body;
  // The last round starts at bytes - 1 at most and adds up to 12 letters and 2 line feeds, so 16
  // spare bytes avoid a reallocation before the cut to size.
  body.reserve(bytes + 16);
  while (body.size() < bytes) {
    uint32_t length = 1 + random.below(12);
    for (uint32_t i = 0; i < length; ++i) {
      body += static_cast<char>('a' + random.below(26));
    }
    uint32_t gap = random.below(40);
    body += gap == 0 ? "\n\n" : gap < 3 ? "\n" : gap == 3 ? "\t" : " ";
  }
  body.resize(bytes);
  return body;
}

std::string letterBody(Random& random, size_t bytes) {
  std::string body;
  body.reserve(bytes + 64);
  if (random.below(50) == 0) body += "@l";
  // The size is tested only between rows and paragraphs, so the last one is finished and the
  // result may run past the requested size.
  while (body.size() < bytes) {
    uint32_t kind = random.below(20);
    if (kind == 0) {
      // A table row: TAB-separated columns.
      body += '\t';
      body += pickWord(random);
      body += '\t';
      body += std::to_string(random.below(1000));
      body += " @@ ";
      body += std::to_string(random.below(100));
      body += '\n';
      continue;
    }
    if (kind == 1) body += "> ";
    // A paragraph of sentences.
    uint32_t sentences = 1 + random.below(6);
    for (uint32_t s = 0; s < sentences; ++s) {
      uint32_t words = 4 + random.below(14);
      for (uint32_t w = 0; w < words; ++w) {
        std::string_view word = pickWord(random);
        if (w == 0) {
          body += static_cast<char>(word[0] - 'a' + 'A');
          body += word.substr(1);
        } else {
          body += word;
        }
        if (w + 1 < words) body += random.below(12) == 0 ? ", " : " ";
      }
      body += random.below(8) == 0 ? "?" : ".";
      if (s + 1 < sentences) body += random.below(6) == 0 ? "\n" : " ";
    }
    body += random.below(15) == 0 ? "@b\n\n" : "\n\n";
  }
  return body;
}

}  // namespace kestron::testing
