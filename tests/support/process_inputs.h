// Store files and documents for the tests that run the kestron program as
// a real process (on any system): a small display article with its
// document, a thread large enough to be interrupted while its document is
// written, and the lines an index gained.
#ifndef KESTRON_TESTS_SUPPORT_PROCESS_INPUTS_H_
#define KESTRON_TESTS_SUPPORT_PROCESS_INPUTS_H_

#include <set>
#include <string>
#include <string_view>

#include "large_thread.h"
#include "store_builder.h"

namespace kestron::testing {

inline std::string article(std::string_view subject) {
  DisplayArticle a;
  a.header.subject = std::string(subject);
  a.text = "Text.";
  return buildDisplayArticle(a);
}

// The document kestron writes for article(subject).
inline std::string articleDocument(std::string_view subject) {
  return "Display article   Subject: " + std::string(subject) + "\r\n\r\nText.\r\n";
}

// The console of "*.*" in a folder of article("a") as a.dat and a text
// file notes.txt, whether or not an earlier run left A.TXT there: the
// text file the run writes is no input of it, the other is refused.
inline constexpr std::string_view kStarDotStarConsole =
    "KESTRON Version 3.6\r\n\r\n"
    "Display article;  input file = A.DAT   output file = A.TXT\r\n"
    "Last updated: 01/01/96\r\n"
    "**ERROR** Input and output filenames identical; cannot process NOTES.TXT\r\n"
    "Total files processed: 1   Total messages processed: 1 \r\n"
    "Display articles: 1   Total messages: 1 \r\n";

// A thread of `messages` messages of about `bytes` each: long enough to be
// interrupted while its document is written.
inline std::string bigThread(int messages, size_t bytes) {
  Header header;
  header.subject = "Big";
  return largeThread(header, messages, bytes);
}

// The lines of `index` from byte `start` on, each with its line end (a
// last one without).
inline std::multiset<std::string> linesFrom(const std::string& index, size_t start) {
  std::multiset<std::string> lines;
  while (start < index.size()) {
    size_t end = index.find('\n', start);
    end = end == std::string::npos ? index.size() : end + 1;
    lines.insert(index.substr(start, end - start));
    start = end;
  }
  return lines;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_PROCESS_INPUTS_H_
