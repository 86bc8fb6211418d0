// Runs the whole program in-process on fuzzed store files: the leading bytes
// choose the options, names, answer lines, an existing index file and how
// the store's last bytes repeat (see fuzz_input.h); the rest is IN.DAT.
// Besides the sanitizers' checks, every run must keep the promises the
// program makes whatever it is fed: exit status 0, or 1 after an error
// line, the input left alone,
// the banner first, console line ends always CR LF pairs, no files but the
// expected ones, every document closed and ending with a line end, and an
// index file that only grows by appended, complete records. Documents only
// stream through the host's sinks, so a run costs what the program does.
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/program.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "streaming_host.h"

namespace {

namespace fz = kestron::fuzzing;
using fz::check;

constexpr std::string_view kBanner = "KESTRON Version 3.6\r\n\r\n";

// One index record's count field: four characters, blanks then at least one
// digit, then the line end.
bool endsWithCount(std::string_view record) {
  if (record.size() < 6 || !fz::endsWith(record, "\r\n")) return false;
  std::string_view count = record.substr(record.size() - 6, 4);
  size_t digits = count.find_first_not_of(' ');
  if (digits == std::string_view::npos) return false;
  for (char c : count.substr(digits)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void checkIndex(const kestron::MemoryHost& disk, const std::string& name,
                const std::string& before, bool existed) {
  // A missing index that receives no record is not created.
  if (!disk.hasFile(name)) {
    check(!existed, "an existing index file stays after the run");
    return;
  }
  const std::string after = disk.file(name);
  // An index that receives no record may keep its end-of-file mark.
  if (after == before) return;
  size_t keep = existed ? fz::appendPoint(before) : 0;
  check(after.size() >= keep, "the index file keeps its old lines");
  check(
      std::string_view(after).substr(0, keep) == std::string_view(before).substr(0, keep),
      "the old index content is a prefix of the new");
  std::string_view added = std::string_view(after).substr(keep);
  if (added.empty()) return;
  // A last line left open gets its line end before the record.
  if (keep > 0 && before[keep - 1] != '\n') {
    check(fz::startsWith(added, "\r\n"), "an open last line is ended first");
    added.remove_prefix(2);
  }
  check(fz::startsWith(added, "IN.DAT;"), "the new record names the input");
  check(endsWithCount(added), "the new record ends with its count and CR LF");
}

bool allowedFile(const std::string& name, const fz::FuzzOptions& o,
                 const std::string& index) {
  if (name == fz::kInputName || (!index.empty() && name == index)) {
    return true;
  }
  if (o.flags & fz::kIndexOnly) return false;
  return name == "IN.TXT" || name == "OUT.TXT" || name == "IN.ASC" || name == "OUT/IN" ||
         name == "INDEX.LST";
}

void checkConsole(const fz::StreamRecord& console, bool help, bool quiet) {
  check(quiet || fz::startsWith(console.head, kBanner),
        "the console begins with the banner");
  check(!quiet || !fz::startsWith(console.head, "KESTRON"),
        "a quiet console shows no banner");
  check(console.lineEnds.holds(), "console line ends are CR LF pairs");
  check((quiet && console.size == 0) || fz::endsWith(console.tail, "\r\n"),
        "the console ends with a line end");
  if (help) {
    check(fz::endsWith(console.tail, "See KESTRON.DOC for more information.\r\n"),
          "the help screen ends the run");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fz::FuzzOptions options = fz::decodeOptions(data, size);
  const size_t skip = size < fz::kOptionBytes ? size : fz::kOptionBytes;
  const std::string input = fz::storeFile(
      options, std::string_view(reinterpret_cast<const char*>(data) + skip, size - skip));
  if (fz::costsTooMuch(options, input)) return 0;
  const std::string index = fz::indexName(options);
  const bool oldIndex =
      !index.empty() && (options.flags & fz::kOldIndex) && index != fz::kInputName;
  const std::string indexBefore = oldIndex ? fz::oldIndexContent(options) : std::string();

  fz::StreamingHost host;
  host.disk.addFile(std::string(fz::kInputName), input);
  if (oldIndex) host.disk.addFile(index, indexBefore);
  host.disk.standardInput = fz::standardInput(options);

  const int status = kestron::runProgram(host, fz::commandTail(options));
  const bool toStandardError = fz::consoleOnStandardError(options);
  const fz::StreamRecord& console =
      toStandardError ? host.errorRecord : host.consoleRecord;
  // A store text may hold "**ERROR**" too, so only one way is certain.
  check(status == 0 || (status == 1 && console.showedError),
        "the exit status is 0, or 1 after an error line");
  const bool help = fz::showsHelp(options);
  checkConsole(console, help, fz::quiet(options));
  if (toStandardError) {
    // Standard output holds the documents alone, each ending its lines.
    check(host.consoleRecord.size == 0, "no console line on standard output");
    check(host.created.empty(), "no document file beside standard output");
    const fz::StreamRecord& documents = host.standardOutputRecord;
    check(documents.size == 0 || fz::endsWith(documents.tail, "\r\n"),
          "the documents on standard output end with CR LF");
  } else {
    check(host.errorRecord.size == 0 && host.standardOutputRecord.size == 0,
          "standard error and document streams stay unused");
  }

  const std::string inputName(fz::kInputName);
  check(!host.wasCreated(inputName), "the input is never created over");
  const std::string inputAfter = host.disk.file(inputName);
  if (index == fz::kInputName) {
    // The input is the index file itself: it is refused, and at most the
    // end-of-file mark of an appended file may be cut off.
    check(inputAfter == input || inputAfter == input.substr(0, fz::appendPoint(input)),
          "an input named as the index is not written");
  } else {
    check(inputAfter == input, "the input file is unchanged");
  }
  if (help) {
    check(host.disk.files.size() == (oldIndex ? 2u : 1u) && host.created.empty(),
          "the help screen opens no file");
    check(!oldIndex || host.disk.file(index) == indexBefore,
          "the help screen leaves the index alone");
    return 0;
  }
  if (!index.empty() && index != fz::kInputName) {
    check(!host.wasCreated(index), "the index is never created over");
    checkIndex(host.disk, index, indexBefore, oldIndex);
  }
  for (const auto& [name, content] : host.disk.files) {
    check(allowedFile(name, options, index), "no unexpected file appears");
  }
  for (const auto& [name, record] : host.created) {
    check(record.closed, "every document is closed");
    // A document's last line always ends with a line end, also when
    // unfilled bodies put raw bytes before it.
    check(record.size == 0 || fz::endsWith(record.tail, "\r\n"),
          "an output document ends with CR LF");
  }
  return 0;
}
