// Every error and range message the program prints, from one table. Lower
// layers report a failure as a value; the driver turns it into one of these
// lines. A message is printed as console items: its text, the name where
// "&" stands in it and the number item where "#" stands, so the console's
// width rule breaks a long name onto a line of its own as it would between
// any two items.
#ifndef KESTRON_DRIVER_CONSOLE_MESSAGES_H_
#define KESTRON_DRIVER_CONSOLE_MESSAGES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

class TextWriter;

enum class ConsoleMessage {
  TooManyParameters,
  TextWidthOutOfRange,  // & is the refused /C argument
  TabWidthOutOfRange,   // # is the text width it was checked against
  InputOutputIdentical,
  IndexFileAsInput,
  InputNotFound,
  InputEmptyOrMissing,
  NotAStoreFile,
  ThreadTooLarge,
  OutputIsStoreFile,
  CannotCreateOutput,
  CannotWriteOutput,
  NoIndexName,
  CannotOpenIndex,
  CannotWriteIndex,
};

// The message's text with its "&" and "#" places.
std::string messagePattern(ConsoleMessage message);

// Prints the message and ends the line. An empty name prints nothing.
void printMessage(TextWriter& console, ConsoleMessage message,
                  std::string_view name = {}, int64_t number = 0);

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONSOLE_MESSAGES_H_
