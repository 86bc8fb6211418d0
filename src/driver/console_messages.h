// Every error and range message the program prints, from one table. Lower
// layers report a failure as a value; the driver turns it into one of these
// lines. A message is printed as console items: its text, a name where "&"
// stands in it (the names in turn), the number item where "#" stands, and
// where "%" stands ": " and the system's words for a failure (nothing when
// there are none), the names and numbers each used in turn, so the
// console's width rule breaks a long name onto a line of its own as it
// would between any two items. A "|" only parts the text into two items,
// so that a long message breaks there. The names and the reason are the
// system's texts (TextWriter::systemText), the rest the program's.
#ifndef KESTRON_DRIVER_CONSOLE_MESSAGES_H_
#define KESTRON_DRIVER_CONSOLE_MESSAGES_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "store/store_damage.h"

namespace kestron {

class TextWriter;

enum class ConsoleMessage {
  TooManyParameters,
  TooManyFileNames,
  UnknownOption,
  StandardOutputAsInput,
  TextWidthOutOfRange,   // & is the refused /C argument
  TabWidthOutOfRange,    // # is the text width it was checked against
  JobsOutOfRange,        // & is the refused /J argument
  InputOutputIdentical,  // & is the input
  IndexFileAsInput,
  InputNotFound,
  InputEmptyOrMissing,
  CannotOpenInput,
  InputNotRegular,
  NotAStoreFile,
  ThreadTooLarge,
  OutputIsStoreFile,
  GivenOutputIsStoreFile,  // the second name of the command line
  OutputWrittenInRun,      // & this input, & its output, & the earlier input
  CaseTwins,               // & converted, & the others
  CannotCreateOutput,
  CannotWriteOutput,
  CannotWriteStandardOutput,  // & is the input
  StandardOutputCutShort,     // & is the input
  CannotReadInput,
  InputChanged,
  NoIndexName,
  IndexIsStoreFile,
  CannotOpenIndex,
  CannotWriteIndex,
  CannotReadIndex,
  IndexLineNotWritten,  // & the input, & the index
  IndexLineLeft,        // & the index, & the input
  MailboxIsStoreFile,
  MailboxIsIndex,
  CannotOpenMailbox,
  CannotReadMailbox,
  MailboxNotRegular,
  MailboxNotMbox,
  CannotWriteMailbox,
  MailboxRecordNotWritten,  // & the input, & the mailbox
  MailboxLocked,            // & the input, & the mailbox
  MailboxRecordLeft,        // & the mailbox, & the input
  WrittenBehindRecord,      // the reason of MailboxRecordLeft when it is that
  MailboxCutRecordRemoved,
  MailboxCutRecordKept,
  // A damaged file: & the input, # the byte where the damage was met, &
  // what was found there (damageWords, in brackets); then what became of
  // it.
  DamagedRead,
  DamagedRecoverable,
  DamagedReadOn,
  DamagedSkippedOnce,  // # the bytes skipped
  DamagedSkipped,      // # the bytes skipped, # in how many places
};

// What a damaged file showed, as the damage line tells it.
std::string damageWords(DamageSign sign);

// The message's text with its "&" and "#" places.
std::string messagePattern(ConsoleMessage message);

// Prints the message and ends the line. An empty name prints nothing.
void printMessage(TextWriter& console, ConsoleMessage message, std::string_view name = {},
                  int64_t number = 0);
// A message with several names and the system's reason.
void printFailure(TextWriter& console, ConsoleMessage message,
                  std::initializer_list<std::string_view> names,
                  std::string_view reason = {});
// A message with several names and numbers, each used in turn.
void printMessage(TextWriter& console, ConsoleMessage message,
                  std::initializer_list<std::string_view> names,
                  std::initializer_list<int64_t> numbers);

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONSOLE_MESSAGES_H_
