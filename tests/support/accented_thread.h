// A forum thread for the tests of the console's character set: its forum,
// section and subject hold accented letters and a line-drawing character
// of code page 437, and the same texts as a terminal that shows UTF-8
// shows them.
#ifndef KESTRON_TESTS_SUPPORT_ACCENTED_THREAD_H_
#define KESTRON_TESTS_SUPPORT_ACCENTED_THREAD_H_

#include <string>

#include "store_builder.h"

namespace kestron::testing {

// "Français", "Général" and "Crème ─ brûlée" in code page 437.
inline const std::string kFrancais =
    "Fran\x87"
    "ais";
inline const std::string kGeneral = "G\x82n\x82ral";
inline const std::string kCreme =
    "Cr\x8Ame \xC4 br\x96l\x82"
    "e";
// The thread's second identification line, in UTF-8.
inline const std::string kAccentedForumLineInUtf8 =
    "Français Forum   Section: Général   Subject: Crème ─ brûlée";

// The thread, of one message, last updated on 1 January 1996.
inline std::string accentedThread() {
  Thread thread;
  thread.header.forumName = kFrancais;
  thread.header.sectionName = kGeneral;
  thread.header.subject = kCreme;
  thread.messages = {{.number = 1,
                      .parent = 0,
                      .fromName = "Andr\x82",
                      .fromAddress = "A1",
                      .toName = "All",
                      .toAddress = {},
                      .text = "\x80"
                              "a va.",
                      .headerLengthOverride = {},
                      .textLengthOverride = {}}};
  return buildThread(thread);
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_ACCENTED_THREAD_H_
