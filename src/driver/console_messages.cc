#include "driver/console_messages.h"

#include "driver/command_line.h"
#include "driver/conversion_options.h"
#include "output/text_writer.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

std::string text(int64_t value) { return std::to_string(value); }

}  // namespace

std::string messagePattern(ConsoleMessage message) {
  switch (message) {
    case ConsoleMessage::TooManyParameters:
      return "**ERROR** Too many parameters; at most " +
             text(kMaximumArguments) + " can be given";
    case ConsoleMessage::TextWidthOutOfRange:
      return "& is out of valid range; must be 0 or " +
             text(kNarrowestFilledWidth) + "-" + text(kWidestText) +
             "; set to " + text(kDefaultTextWidth);
    case ConsoleMessage::TabWidthOutOfRange:
      return "/B is out of valid range; must be between " +
             text(kNarrowestTab) + " and#-- set to " +
             text(kDefaultTabWidth);
    case ConsoleMessage::InputOutputIdentical:
      return "**ERROR** Input and output filenames identical; cannot "
             "continue";
    case ConsoleMessage::IndexFileAsInput:
      return "**ERROR** Attempt to process Index File";
    case ConsoleMessage::InputNotFound:
      return "**ERROR** Input file not found";
    case ConsoleMessage::InputEmptyOrMissing:
      return "**ERROR** Input file is empty or does not exist";
    case ConsoleMessage::NotAStoreFile:
      return "**ERROR** Not a valid file type -- cannot process &";
    case ConsoleMessage::ThreadTooLarge:
      return "**ERROR** Thread has more than " +
             text(kMaximumThreadMessages) + " messages -- cannot process &";
    case ConsoleMessage::OutputIsStoreFile:
      return "**ERROR** Output file & is a message store file; it is not "
             "replaced";
    case ConsoleMessage::CannotCreateOutput:
      return "**ERROR** Cannot create output file &";
    case ConsoleMessage::CannotWriteOutput:
      return "**ERROR** Cannot write output file &";
    case ConsoleMessage::NoIndexName:
      return "**ERROR** No index file name given after /L";
    case ConsoleMessage::CannotOpenIndex:
      return "**ERROR** Cannot open index file &";
    case ConsoleMessage::CannotWriteIndex:
      return "**ERROR** Cannot write index file &";
  }
  return {};
}

void printMessage(TextWriter& console, ConsoleMessage message,
                  std::string_view name, int64_t number) {
  std::string pattern = messagePattern(message);
  std::string_view rest = pattern;
  while (!rest.empty()) {
    size_t place = rest.find_first_of("&#");
    if (place != 0) console.text(rest.substr(0, place));
    if (place == std::string_view::npos) break;
    if (rest[place] == '#') {
      console.number(number);
    } else if (!name.empty()) {
      console.text(name);
    }
    rest.remove_prefix(place + 1);
  }
  console.lineEnd();
}

}  // namespace kestron
