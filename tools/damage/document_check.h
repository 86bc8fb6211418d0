// Reads a converted document back and tells, message by message, what
// became of what the store file held.
//
// A thread document is cut into sections at its message header lines (a
// line "#number ..." followed by a "From: " and a "To:   " line). A
// section belongs to a message when its header is that message's own
// (number, private mark, reply-to number, date and time where shown, From
// and To lines); reply counts are not compared, since they follow from
// which other messages were found. A message is rescued when a section
// that belongs to it holds exactly its text (compared without blanks and
// line ends, which the filler moves, and with the markup codes resolved).
// Its marker word found in a section that does not belong to it is a text
// under a header not its own; a section that belongs to no message is made
// up. A section whose header names a message the damage touched, or that
// starts with the text of such a message under its sender, is that
// message shown with its damage: neither made up nor someone else's.
//
// The lines a document recovered under /R shows where the damage was are
// no message's text: they are left out before it is read back.
//
// In an e-mail document the part texts follow one another without a line
// between them; each starts and ends with a marker word, so a part is
// intact when its words stand in the document as whole words in their
// order, from its first marker to its last, and shifted or glued when
// some of it stands there otherwise (a neighbour's bytes stuck to its
// first or last word, its text read from the wrong place).
#ifndef KESTRON_TOOLS_DAMAGE_DOCUMENT_CHECK_H_
#define KESTRON_TOOLS_DAMAGE_DOCUMENT_CHECK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "damage_corpus.h"

namespace kestron::damage {

struct ThreadOutcome {
  int messages = 0;
  int untouched = 0;
  int appearing = 0;           // untouched, its marker stands somewhere
  int rescued = 0;             // untouched, under its own header with its own text
  int ownHeaderOtherText = 0;  // untouched, under its own header, text not its own
  int untouchedBehind = 0;     // untouched and behind the first changed byte
  int rescuedBehind = 0;
  int misattributedUntouched = 0;  // untouched texts under a header not their own
  int misattributed = 0;           // all texts under a header not their own
  int madeUp = 0;                  // sections that belong to no message
  int repeated = 0;                // messages with more than one section
  int sections = 0;

  ThreadOutcome& operator+=(const ThreadOutcome& other);
};

struct MailOutcome {
  int parts = 0;  // parts with text
  int untouched = 0;
  int intact = 0;   // untouched and intact
  int shifted = 0;  // untouched, partly there but shifted or glued
  int missing = 0;  // untouched, no marker of it anywhere
  int untouchedBehind = 0;
  int intactBehind = 0;

  MailOutcome& operator+=(const MailOutcome& other);
};

// `touched` and `behindDamage` hold one flag per message or part.
ThreadOutcome checkThreadDocument(const std::vector<ThreadMessageTruth>& messages,
                                  const std::vector<bool>& touched,
                                  const std::vector<bool>& behindDamage,
                                  std::string_view document);
MailOutcome checkMailDocument(const std::vector<MailPartTruth>& parts,
                              const std::vector<bool>& touched,
                              const std::vector<bool>& behindDamage,
                              std::string_view document);

// The parts of a message header line.
struct HeaderLine {
  int64_t number = 0;
  bool isPrivate = false;
  bool hasParent = false;
  int64_t parent = 0;
  bool hasDate = false;
  std::string date;
  std::string time;
};
std::optional<HeaderLine> parseHeaderLine(std::string_view line);

// The text as the converter writes it, less what the filler may move:
// markup codes resolved, NUL markers, blanks, TABs and line ends dropped.
std::string comparableText(std::string_view text, bool resolveCodes);

// True for a line a recovered document shows where damage was ("[412
// damaged bytes skipped at byte 10532]", "[text ends at byte 5120, short
// of its stated length]", "[93 bytes missing: the file ends inside this text]"); such
// lines are left out before a document is read back.
bool isDamageNote(std::string_view line);

// True when an "**ERROR**" line of the console names the file.
bool consoleNames(std::string_view console, std::string_view fileName);

}  // namespace kestron::damage

#endif  // KESTRON_TOOLS_DAMAGE_DOCUMENT_CHECK_H_
