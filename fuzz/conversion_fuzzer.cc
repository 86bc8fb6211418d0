// Runs the whole program in-process on fuzzed store files: the leading bytes
// choose the options, names, answer lines and an existing index file (see
// fuzz_input.h), the rest is IN.DAT. Besides the sanitizers' checks, every
// run must keep the promises the program makes whatever it is fed: exit
// status 0, the input left alone, the banner first, console line ends always
// CR LF pairs, no files but the expected ones, documents ending with a line
// end, and an index file that only grows by appended, complete records.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/program.h"
#include "fuzz_input.h"
#include "platform/memory_host.h"

namespace {

using kestron::MemoryHost;
namespace fz = kestron::fuzzing;

constexpr std::string_view kBanner = "KESTRON Version 3.6\r\n\r\n";

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

// Every CR is followed by LF and every LF follows a CR.
bool onlyCrLfLineEnds(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
      return false;
    }
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

// Where appending starts: at the first end-of-file mark (byte 26) among the
// last 128 bytes that has no line end behind it, else behind the whole
// content. Complete lines are always kept.
size_t appendPoint(std::string_view content) {
  size_t from = content.size() > 128 ? content.size() - 128 : 0;
  size_t lastLineEnd = content.rfind('\n');
  if (lastLineEnd != std::string_view::npos && lastLineEnd + 1 > from) {
    from = lastLineEnd + 1;
  }
  size_t mark = content.find('\x1A', from);
  return mark == std::string_view::npos ? content.size() : mark;
}

// One index record's count field: four characters, blanks then at least one
// digit, then the line end.
bool endsWithCount(std::string_view record) {
  if (record.size() < 6 || !endsWith(record, "\r\n")) return false;
  std::string_view count = record.substr(record.size() - 6, 4);
  size_t digits = count.find_first_not_of(' ');
  if (digits == std::string_view::npos) return false;
  for (char c : count.substr(digits)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void checkIndex(const MemoryHost& host, const std::string& name,
                const std::string& before, bool existed) {
  check(host.hasFile(name), "the index file exists after the run");
  const std::string after = host.file(name);
  // An index that receives no record may keep its end-of-file mark.
  if (after == before) return;
  size_t keep = existed ? appendPoint(before) : 0;
  check(after.size() >= keep, "the index file keeps its old lines");
  check(std::string_view(after).substr(0, keep) ==
            std::string_view(before).substr(0, keep),
        "the old index content is a prefix of the new");
  std::string_view added = std::string_view(after).substr(keep);
  if (added.empty()) return;
  check(startsWith(added, "IN.DAT;"), "the new record names the input");
  check(endsWithCount(added), "the new record ends with its count and CR LF");
}

bool allowedFile(const std::string& name, const fz::FuzzOptions& o,
                 const std::string& index) {
  if (name == fz::kInputName || (!index.empty() && name == index)) {
    return true;
  }
  if (o.flags & fz::kIndexOnly) return false;
  return name == "IN.TXT" || name == "OUT.TXT" || name == "IN.ASC" ||
         name == "OUT/IN" || name == "INDEX.LST";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fz::FuzzOptions options = fz::decodeOptions(data, size);
  const size_t skip = size < fz::kOptionBytes ? size : fz::kOptionBytes;
  const std::string input(reinterpret_cast<const char*>(data) + skip,
                          size - skip);
  const std::string index = fz::indexName(options);
  const bool oldIndex = !index.empty() && (options.flags & fz::kOldIndex) &&
                        index != fz::kInputName;
  const std::string indexBefore =
      oldIndex ? fz::oldIndexContent(options) : std::string();

  MemoryHost host;
  host.addFile(std::string(fz::kInputName), input);
  if (oldIndex) host.addFile(index, indexBefore);
  host.standardInput = fz::standardInput(options);

  check(kestron::runProgram(host, fz::commandTail(options)) == 0,
        "the exit status is 0");

  const std::string& console = host.consoleOutput;
  check(startsWith(console, kBanner), "the console begins with the banner");
  check(onlyCrLfLineEnds(console), "console line ends are CR LF pairs");
  check(endsWith(console, "\r\n"), "the console ends with a line end");

  const std::string inputAfter = host.file(std::string(fz::kInputName));
  if (index == fz::kInputName) {
    // The input is the index file itself: it is refused, and at most the
    // end-of-file mark of an appended file may be cut off.
    check(inputAfter == input ||
              inputAfter == input.substr(0, appendPoint(input)),
          "an input named as the index is not written");
  } else {
    check(inputAfter == input, "the input file is unchanged");
  }
  if (fz::showsHelp(options)) {
    check(endsWith(console, "See KESTRON.DOC for more information.\r\n"),
          "the help screen ends the run");
    check(host.files.size() == (oldIndex ? 2u : 1u),
          "the help screen opens no file");
    check(!oldIndex || host.file(index) == indexBefore,
          "the help screen leaves the index alone");
    return 0;
  }
  if (!index.empty() && index != fz::kInputName) {
    checkIndex(host, index, indexBefore, oldIndex);
  }
  for (const auto& [name, content] : host.files) {
    check(allowedFile(name, options, index), "no unexpected file appears");
    if (name == fz::kInputName || name == index) continue;
    // A document's last line always ends with a line end, also when
    // unfilled bodies put raw bytes before it.
    check(content.empty() || endsWith(content, "\r\n"),
          "an output document ends with CR LF");
  }
  return 0;
}
