// Runs the whole program in-process on a MemoryHost and gives back what the
// console received, for end-to-end tests.
#ifndef KESTRON_TESTS_SUPPORT_RUN_IN_MEMORY_H_
#define KESTRON_TESTS_SUPPORT_RUN_IN_MEMORY_H_

#include <string>
#include <string_view>

#include "platform/memory_host.h"
#include "store_builder.h"

namespace kestron::testing {

// The banner every run begins with.
inline constexpr std::string_view kBanner = "KESTRON Version 3.6\r\n\r\n";

// The console output of one run with `commandTail`. It checks the exit
// status: 1 when the console shows an "**ERROR**" line, else 0.
std::string runInMemory(MemoryHost& host, std::string_view commandTail);

// A run's exit status and what it wrote to each standard stream, for runs
// that send their documents to standard output.
struct StreamedRun {
  int status = 0;
  std::string standardOutput;
  std::string standardError;
};
StreamedRun runStreamed(MemoryHost& host, std::string_view commandTail);

// The console output after the banner (the banner itself is checked).
std::string consoleAfterBanner(const std::string& console);

// Lines joined with CR LF, each line ended by CR LF.
std::string crlfLines(std::initializer_list<std::string_view> lines);

// The help screen as the console shows it after the banner.
extern const char kHelpScreen[];

// A display article last updated on 2 January 1997, and the two console
// lines that identify it; several suites convert it.
std::string datedArticle(std::string_view subject, std::string_view text = "Body.");
std::string datedArticleIdentification(std::string_view input, std::string_view output);

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_RUN_IN_MEMORY_H_
