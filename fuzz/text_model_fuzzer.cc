// Message text compared with the literal model on every input: the first
// byte picks the item type and the width, the second the tab width, the
// third whether filler bytes stand before the rest (so that bodies reach
// across the 32,767-byte seam of the two chunks from a short input). The
// body written by writeMessageText (markup codes, seam repair, filler or
// unfilled chunks) must be byte for byte the model's, and every single
// nextLine call must agree with the model's line and remaining count.
#include <cstdint>
#include <memory>
#include <string>

#include "filler_model.h"
#include "fuzz_check.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"
#include "text/line_filler.h"
#include "text/message_text.h"

namespace {

namespace fz = kestron::fuzzing;
namespace ref = kestron::reference;
using fz::check;

std::string writtenBody(const std::string& body, const kestron::TextSettings& settings) {
  kestron::MemoryHost host;
  {
    kestron::TextWriter document(kestron::ChannelKind::CreatedFile,
                                 host.createFile("OUT.TXT").file);
    kestron::writeMessageText(body, settings, document);
    document.close();
  }
  return host.file("OUT.TXT");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fz::ByteSource source(data, size);
  const uint8_t choice = source.byte();
  const uint8_t tabChoice = source.byte();
  const uint8_t padChoice = source.byte();
  constexpr kestron::ItemType kTypes[] = {
      kestron::ItemType::EmailMessage, kestron::ItemType::ForumThread,
      kestron::ItemType::DisplayArticle, kestron::ItemType::EnsStory};
  const kestron::ItemType type = kTypes[choice & 3];
  const uint8_t widthChoice = static_cast<uint8_t>(choice >> 2);
  const auto width =
      static_cast<int16_t>(widthChoice == 0 ? 0 : 32 + (widthChoice - 1) * 100 / 62);
  const auto tab =
      static_cast<int16_t>(width == 0 ? 2 + tabChoice % 30 : 2 + tabChoice % (width - 2));
  // Mostly short bodies; a long one costs milliseconds. From 240 on the
  // rest lands just before, on or just behind the seam, behind one long
  // word (blanks would make the literal model's lines slow).
  std::string body;
  if (padChoice >= 240) {
    body.assign(static_cast<size_t>(32767 - 24 + 3 * (padChoice & 15)), 'x');
  }
  body += source.rest();

  const std::string expected = ref::modelDocument(body, type, width, tab);
  check(writtenBody(body, {type, width, tab}) == expected,
        "the body is written as the model writes it");

  // The filler alone, on the raw bytes, at the width given.
  if (width == 0 || body.size() > 4096) return 0;
  auto remaining = static_cast<int32_t>(body.size());
  int32_t modelRemaining = remaining;
  do {
    const std::string line = kestron::nextLine(body, width, tab, remaining);
    const std::string modelLine = ref::modelNextLine(body, width, tab, modelRemaining);
    check(line == modelLine && remaining == modelRemaining,
          "each line and remaining count are the model's");
  } while (remaining > 0);
  return 0;
}
