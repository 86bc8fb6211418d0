// Name handling alone: wildcard matching against a literal recursive
// matcher, and the search of a fuzzed in-memory directory. The input is
// lines: the first is the pattern, the others file names (some in a
// subdirectory or hidden). A search must list each matching regular name
// of the pattern's directory exactly once, upper-cased, in ascending
// order, and nothing else; the name split must give back the name.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/memory_host.h"
#include "platform/posix/name_lookup.h"
#include "platform/wildcard_match.h"

namespace {

namespace fz = kestron::fuzzing;
using fz::check;
using kestron::upperAscii;

// "*" any run, "?" any one byte, other bytes equal ignoring ASCII case;
// tried position by position, with the cost bounded by the short inputs.
bool literalMatch(std::string_view pattern, std::string_view name) {
  std::vector<std::vector<char>> memo(pattern.size() + 1,
                                      std::vector<char>(name.size() + 1, -1));
  auto match = [&](auto& self, size_t p, size_t n) -> bool {
    char& known = memo[p][n];
    if (known >= 0) return known == 1;
    bool result;
    if (p == pattern.size()) {
      result = n == name.size();
    } else if (pattern[p] == '*') {
      result = self(self, p + 1, n) || (n < name.size() && self(self, p, n + 1));
    } else {
      result = n < name.size() &&
               (pattern[p] == '?' || upperAscii(pattern[p]) == upperAscii(name[n])) &&
               self(self, p + 1, n + 1);
    }
    known = result ? 1 : 0;
    return result;
  };
  return match(match, 0, 0);
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size() && out.size() < 40) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(start, std::min<size_t>(end - start, 24)));
    start = end + 1;
  }
  return out;
}

void checkSplit(const std::string& name) {
  kestron::NameParts parts = kestron::splitLastComponent(name);
  check(parts.directory + parts.last == name, "the split gives back the name");
  check(parts.last.find_first_of("/\\") == std::string::npos,
        "the last component holds no separator");
  check(parts.directory.empty() || parts.directory.back() == '/' ||
            parts.directory.back() == '\\',
        "the directory part ends with its separator");
}

// The directory a pattern's directory part names on the virtual disk, found
// component by component as the disk finds names: the exact spelling when
// an entry (file or directory) of that path exists, else the lowest (byte
// order) one equal to it ignoring case; a component found in no spelling is
// kept as typed.
std::string resolvedDirectory(const std::string& directory,
                              const std::map<std::string, std::string>& files) {
  std::set<std::string> entries;  // every path and directory, without "/"
  for (const auto& [path, content] : files) {
    entries.insert(path);
    for (size_t cut = path.find('/'); cut != std::string::npos;
         cut = path.find('/', cut + 1)) {
      entries.insert(path.substr(0, cut));
    }
  }
  std::string resolved;
  size_t start = 0;
  while (start < directory.size()) {
    size_t end = directory.find('/', start);
    if (end == std::string::npos) end = directory.size();
    const std::string typed = resolved + directory.substr(start, end - start);
    std::string chosen = typed;
    if (entries.count(typed) == 0) {
      for (const std::string& candidate : entries) {
        if (candidate.size() == typed.size() &&
            candidate.compare(0, resolved.size(), resolved) == 0 &&
            upper(candidate) == upper(typed)) {
          chosen = candidate;  // the set is in byte order: the lowest first
          break;
        }
      }
    }
    resolved = chosen + "/";
    start = end + 1;
  }
  return resolved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> input =
      lines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& pattern = input.front();
  checkSplit(pattern);
  check(
      kestron::hasWildcard(pattern) == (pattern.find_first_of("*?") != std::string::npos),
      "a wildcard is a * or a ?");

  kestron::MemoryHost host;
  for (size_t i = 1; i < input.size(); ++i) {
    const std::string& name = input[i];
    check(kestron::wildcardMatch(pattern, name) == literalMatch(pattern, name),
          "the match is the literal matcher's");
    check(kestron::equalIgnoringCase(name, upper(name)), "case is ignored");
    checkSplit(name);
    if (!name.empty()) host.addFile(name, "");
  }

  // The search, against the directory listing the in-memory disk holds.
  const std::string key = kestron::MemoryHost::normalise(pattern);
  const kestron::NameParts parts = kestron::splitLastComponent(key);
  const std::string directory = resolvedDirectory(parts.directory, host.files);
  std::set<std::string> expected;
  for (const auto& [path, content] : host.files) {
    if (path.compare(0, directory.size(), directory) != 0) continue;
    const std::string bare = path.substr(directory.size());
    if (bare.empty() || bare.find('/') != std::string::npos || bare[0] == '.') {
      continue;
    }
    if (literalMatch(parts.last, bare)) expected.insert(upper(bare));
  }
  const std::vector<std::string> found = host.findFiles(pattern);
  for (size_t i = 1; i < found.size(); ++i) {
    check(found[i - 1] < found[i], "each name once, in ascending order");
  }
  check(std::set<std::string>(found.begin(), found.end()) == expected,
        "exactly the matching names of the directory");
  for (const std::string& name : found) {
    check(name == upper(name), "names come upper-cased");
  }
  return 0;
}
