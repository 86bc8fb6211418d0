#include "platform/host.h"

#include <algorithm>
#include <map>

#include "platform/wildcard_match.h"

namespace kestron {

std::vector<FoundFile> groupByUpperCase(std::vector<std::string> entries) {
  std::sort(entries.begin(), entries.end());
  std::map<std::string, std::vector<std::string>> byUpper;
  for (std::string& entry : entries) {
    std::string upper = entry;
    for (char& c : upper) c = upperAscii(c);
    byUpper[upper].push_back(std::move(entry));
  }
  std::vector<FoundFile> found;
  for (auto& [upper, spellings] : byUpper) {
    // Spellings stay empty unless case variants compete: "a.txt" alone gives A.TXT with none,
    // while "A.txt" and "a.txt" give one A.TXT listing both.
    if (spellings.size() == 1) {
      found.push_back({upper, {}});
      continue;
    }
    // A name is opened as it is spelled when that entry exists, else as
    // the lowest entry equal to it ignoring case.
    auto exact = std::find(spellings.begin(), spellings.end(), upper);
    if (exact != spellings.end()) std::rotate(spellings.begin(), exact, exact + 1);
    found.push_back({upper, std::move(spellings)});
  }
  return found;
}

bool StreamDocument::write(std::string_view bytes) {
  if (!reason_.empty()) return false;
  if (!stream_.write(bytes)) {
    reason_ = stream_.failureReason();
    // A stream that gives no words still failed.
    if (reason_.empty()) reason_ = "write failed";
    return false;
  }
  written_ += static_cast<int64_t>(bytes.size());
  return true;
}

Opened<StreamDocument> lendStream(OutputFile& stream) {
  std::string reason = stream.failureReason();
  if (!reason.empty()) return {nullptr, std::move(reason)};
  return {std::make_unique<StreamDocument>(stream), {}};
}

int64_t Host::readStart(NameLook& look, uint8_t* buffer, int64_t count) {
  std::unique_ptr<InputFile> file = openLooked(look);
  if (!file) return 0;
  // A read error (-1) becomes 0, so the caller sees it just like a missing or empty file.
  return std::max<int64_t>(file->readAt(0, buffer, count), 0);
}

std::vector<std::string> Host::findFiles(const std::string& pattern) {
  std::vector<std::string> names;
  for (FoundFile& file : findMatches(pattern)) names.push_back(std::move(file.name));
  return names;
}

}  // namespace kestron
