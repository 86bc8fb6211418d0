// ConversionOptions holds the settings of one run as the command line gave
// them: the input name (a name or a wildcard pattern), the output name, the
// output pattern's prefix and extension, the index name, the flags /D /T
// /TO /A /L /Q /R /U /X, whether the documents go to standard output, mail
// output (/M) with its mailbox name, the tab and text widths and the number
// of jobs. parseCommandLine fills it once; it never changes afterwards (the
// names of the file being converted live in the run's own state).
#ifndef KESTRON_DRIVER_CONVERSION_OPTIONS_H_
#define KESTRON_DRIVER_CONVERSION_OPTIONS_H_

#include <cstdint>
#include <string>

#include "output/code_page_437.h"

namespace kestron {

inline constexpr int16_t kDefaultTextWidth = 65;
inline constexpr int16_t kDefaultTabWidth = 5;
// /C takes 0 (unfilled) or a width from 32 to 132.
inline constexpr int16_t kNarrowestFilledWidth = 32;
inline constexpr int16_t kWidestText = 132;
// /B takes 2 up to one below the text width.
inline constexpr int16_t kNarrowestTab = 2;
// /J takes 1 up to this many files at a time (each holds a document,
// and the host may allow fewer: Host::documentsAtOnce).
inline constexpr int16_t kMaximumJobs = 64;

struct ConversionOptions {
  std::string inputName;
  // Empty when omitted or given as a pattern with "*".
  std::string outputName;
  std::string outputPrefix;
  std::string outputExtension = ".TXT";
  // The output pattern named the extension.
  bool extensionGiven = false;
  std::string indexName;
  bool writeIndex = false;
  bool showDates = false;
  bool showTree = false;
  bool treeOrder = false;
  bool askEach = false;
  bool indexOnly = false;
  // /M: mail instead of text documents; /Mname: every message appended to
  // the mbox `mailboxName` instead of one file per input.
  bool mailOutput = false;
  std::string mailboxName;
  // "-" as the output name: every document to standard output, in turn,
  // and the console to standard error.
  bool toStandardOutput = false;
  // /Q: the console shows only the error lines (and the /A question).
  bool quiet = false;
  // /R: damaged files are read with recovery, stepping over the damage.
  bool recover = false;
  // /U: documents, index lines and console lines in UTF-8.
  OutputEncoding encoding = OutputEncoding::CodePage437;
  int16_t tabWidth = kDefaultTabWidth;
  int16_t textWidth = kDefaultTextWidth;
  // /Jn: files converted at a time in a wildcard run; 0 for one per
  // processor.
  int16_t jobs = 0;
};

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONVERSION_OPTIONS_H_
