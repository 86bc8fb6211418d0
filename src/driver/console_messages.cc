#include "driver/console_messages.h"

#include "driver/command_line.h"
#include "driver/conversion_options.h"
#include "output/text_writer.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

// The wide parameter takes limits of different integer types, such as the size_t
// kMaximumArguments, through one conversion.
std::string text(int64_t value) { return std::to_string(value); }

// An unquoted "*.DAT" reaches the program as the list of the files it
// matches.
std::string quotePattern() { return "quote a wildcard pattern, as in '*.DAT'"; }

}  // namespace

std::string messagePattern(ConsoleMessage message) {
  switch (message) {
    case ConsoleMessage::TooManyParameters:
      return "**ERROR** Too many parameters; at most " + text(kMaximumArguments) +
             " can be given";
    case ConsoleMessage::TooManyFileNames:
      return "**ERROR** More than two file names given; " + quotePattern();
    case ConsoleMessage::UnknownOption:
      return "**ERROR** Unknown option &; options begin with /, see kestron "
             "--help";
    case ConsoleMessage::StandardOutputAsInput:
      return "**ERROR** \"-\" is standard output, not an input; name a file "
             "- as ./-";
    case ConsoleMessage::TextWidthOutOfRange:
      return "& is out of valid range; must be 0 or " + text(kNarrowestFilledWidth) +
             "-" + text(kWidestText) + "; set to " + text(kDefaultTextWidth);
    case ConsoleMessage::TabWidthOutOfRange:
      return "/B is out of valid range; must be between " + text(kNarrowestTab) +
             " and#-- set to " + text(kDefaultTabWidth);
    case ConsoleMessage::JobsOutOfRange:
      return "& is out of valid range; must be 1-" + text(kMaximumJobs) +
             "; set to one per processor";
    case ConsoleMessage::InputOutputIdentical:
      return "**ERROR** Input and output filenames identical; cannot process &";
    case ConsoleMessage::IndexFileAsInput:
      return "**ERROR** Attempt to process Index File";
    case ConsoleMessage::InputNotFound:
      return "**ERROR** Input file not found";
    case ConsoleMessage::InputEmptyOrMissing:
      return "**ERROR** Input file & is empty or does not exist";
    case ConsoleMessage::CannotOpenInput:
      return "**ERROR** Cannot open input file &%";
    case ConsoleMessage::InputNotRegular:
      return "**ERROR** Cannot open input file &: not a regular file";
    case ConsoleMessage::NotAStoreFile:
      return "**ERROR** Not a valid file type -- cannot process &";
    case ConsoleMessage::ThreadTooLarge:
      return "**ERROR** Thread has more than " + text(kMaximumThreadMessages) +
             " messages -- cannot process &";
    case ConsoleMessage::OutputIsStoreFile:
      return "**ERROR** Output file & is a message store file; it is not "
             "replaced";
    case ConsoleMessage::GivenOutputIsStoreFile:
      return "**ERROR** Output file & is a message store file; it is not "
             "replaced; |" +
             quotePattern();
    case ConsoleMessage::OutputWrittenInRun:
      return "**ERROR** & not converted: & already written from &";
    case ConsoleMessage::CaseTwins:
      return "**ERROR** & converted, & left: same name but for case";
    case ConsoleMessage::CannotCreateOutput:
      return "**ERROR** Cannot create output file &%";
    case ConsoleMessage::CannotWriteOutput:
      return "**ERROR** Cannot write output file &%";
    case ConsoleMessage::CannotWriteStandardOutput:
      return "**ERROR** Cannot write & to standard output%";
    case ConsoleMessage::StandardOutputCutShort:
      return "**ERROR** Standard output holds only part of &";
    case ConsoleMessage::CannotReadInput:
      return "**ERROR** Cannot read input file &%";
    case ConsoleMessage::InputChanged:
      return "**ERROR** Input file & changed while it was read; it is not "
             "converted";
    case ConsoleMessage::NoIndexName:
      return "**ERROR** No index file name given after /L";
    case ConsoleMessage::IndexIsStoreFile:
      return "**ERROR** Index file & is a message store file; it is not "
             "used";
    case ConsoleMessage::CannotOpenIndex:
      return "**ERROR** Cannot open index file &%";
    case ConsoleMessage::CannotWriteIndex:
      return "**ERROR** Cannot write index file &%";
    case ConsoleMessage::CannotReadIndex:
      return "**ERROR** Cannot read index file &%";
    case ConsoleMessage::IndexLineNotWritten:
      return "**ERROR** & not converted: index file &%";
    case ConsoleMessage::IndexLineLeft:
      return "**ERROR** Index file & keeps a stray line for &%";
    case ConsoleMessage::MailboxIsStoreFile:
      return "**ERROR** Mailbox file & is a message store file; it is not "
             "used";
    case ConsoleMessage::MailboxIsIndex:
      return "**ERROR** Mailbox file & is the index file; it is not used";
    case ConsoleMessage::CannotOpenMailbox:
      return "**ERROR** Cannot open mailbox file &%";
    case ConsoleMessage::CannotReadMailbox:
      return "**ERROR** Cannot read mailbox file &%";
    case ConsoleMessage::MailboxNotRegular:
      return "**ERROR** Cannot open mailbox file &: not a regular file";
    case ConsoleMessage::MailboxNotMbox:
      return "**ERROR** Mailbox file & does not begin with a \"From \" line; it is not "
             "used";
    case ConsoleMessage::CannotWriteMailbox:
      return "**ERROR** Cannot write mailbox file &%";
    case ConsoleMessage::MailboxRecordNotWritten:
      return "**ERROR** & not converted: mailbox file &%";
    case ConsoleMessage::MailboxLocked:
      return "**ERROR** & not converted: mailbox & is locked by another program";
    case ConsoleMessage::MailboxRecordLeft:
      return "**ERROR** Mailbox & keeps a stray record for &%";
    case ConsoleMessage::WrittenBehindRecord:
      return "another program wrote behind it";
    case ConsoleMessage::MailboxCutRecordRemoved:
      return "Mailbox & ended in messages an earlier run left cut short; they are cut "
             "off";
    case ConsoleMessage::MailboxCutRecordKept:
      return "**ERROR** Mailbox & holds messages an earlier run left cut short, |with "
             "other messages behind them; they stay as they are";
    case ConsoleMessage::DamagedRead:
      return "**ERROR** & is damaged at byte#&; |converted as far as it could be read";
    case ConsoleMessage::DamagedRecoverable:
      return "**ERROR** & is damaged at byte#&; |converted as far as it could be "
             "read, /R recovers more";
    case ConsoleMessage::DamagedReadOn:
      return "**ERROR** & is damaged at byte#&; |/R read on at the next sound "
             "message";
    case ConsoleMessage::DamagedSkippedOnce:
      return "**ERROR** & is damaged at byte#&; |/R skipped#bytes in one place";
    case ConsoleMessage::DamagedSkipped:
      return "**ERROR** & is damaged at byte#&; |/R skipped#bytes in#places";
  }
  return {};
}

std::string damageWords(DamageSign sign) {
  switch (sign) {
    case DamageSign::None:
      return {};
    case DamageSign::HeaderCut:
      return "the file ends inside the header";
    case DamageSign::PreambleNegative:
      return "a negative preamble length";
    case DamageSign::PreambleCut:
      return "the file ends inside the preamble";
    case DamageSign::RecordCut:
      return "the file ends inside a record";
    case DamageSign::RecordLengthsDisagree:
      return "a record's lengths disagree";
    case DamageSign::TextLengthNegative:
      return "a negative text length";
    case DamageSign::TextCut:
      return "the file ends inside a text";
    case DamageSign::TextOverlapsRecord:
      return "a text runs into the next record";
    case DamageSign::FieldsCut:
      return "the file ends inside the fields";
    case DamageSign::CountNegative:
      return "a negative recipient count";
    case DamageSign::PartSizeNegative:
      return "a negative part size";
  }
  return {};
}

namespace {

void printPattern(TextWriter& console, ConsoleMessage message,
                  std::initializer_list<std::string_view> names,
                  std::initializer_list<int64_t> numbers, std::string_view reason) {
  std::string pattern = messagePattern(message);
  std::string_view rest = pattern;
  const std::string_view* name = names.begin();
  const int64_t* number = numbers.begin();
  while (!rest.empty()) {
    size_t place = rest.find_first_of("&#%|");
    if (place != 0) console.text(rest.substr(0, place));
    if (place == std::string_view::npos) break;
    switch (rest[place]) {
      case '#':
        console.number(number != numbers.end() ? *number++ : 0);
        break;
      case '&':
        if (name != names.end() && !name->empty()) console.systemText(*name);
        if (name != names.end()) ++name;
        break;
      case '%':
        if (!reason.empty()) console.systemText(": " + std::string(reason));
        break;
      default:
        break;
    }
    rest.remove_prefix(place + 1);
  }
  console.lineEnd();
}

}  // namespace

void printMessage(TextWriter& console, ConsoleMessage message, std::string_view name,
                  int64_t number) {
  printPattern(console, message, {name}, {number}, {});
}

void printMessage(TextWriter& console, ConsoleMessage message,
                  std::initializer_list<std::string_view> names,
                  std::initializer_list<int64_t> numbers) {
  printPattern(console, message, names, numbers, {});
}

void printFailure(TextWriter& console, ConsoleMessage message,
                  std::initializer_list<std::string_view> names,
                  std::string_view reason) {
  printPattern(console, message, names, {}, reason);
}

}  // namespace kestron
