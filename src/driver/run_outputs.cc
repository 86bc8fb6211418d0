#include "driver/run_outputs.h"

#include <cstdint>
#include <map>
#include <string>

#include "driver/conversion_options.h"
#include "driver/document_output.h"
#include "driver/output_names.h"
#include "platform/wildcard_match.h"
#include "store/store_header.h"

namespace kestron {
namespace {

std::string upperBareName(std::string_view name) {
  std::string bare(name.substr(directoryPart(name).size()));
  for (char& c : bare) c = upperAscii(c);
  return bare;
}

uint8_t itemTypeByte(Host& host, const std::string& path) {
  NameLook look = host.lookAt(path);
  uint8_t start[kItemTypeOffset + 1] = {};
  return host.readStart(look, start, kItemTypeOffset + 1) == kItemTypeOffset + 1
             ? start[kItemTypeOffset]
             : 0;
}

// The names the output of `match` may have. Mail without an extension
// from the pattern ends in .EML or .MBX by the item's type, which is read
// only where one of the two names is a match's.
std::vector<std::string> possibleOutputs(const ConversionOptions& options,
                                         const std::string& match, bool first) {
  if (options.mailOutput && !options.mailboxName.empty()) return {options.mailboxName};
  if (first && !options.outputName.empty()) return {options.outputName};
  if (options.mailOutput && !options.extensionGiven) {
    return {deriveOutputName(options, match, 1), deriveOutputName(options, match, 3)};
  }
  return {deriveOutputName(options, match)};
}

}  // namespace

std::vector<FoundFile> withoutRunOutputs(Host& host, const ConversionOptions& options,
                                         std::string_view inputDirectory,
                                         std::vector<FoundFile> matches) {
  // Nothing but the index is written under /X, and standard output is no
  // file of the search.
  if (options.indexOnly || options.toStandardOutput || matches.size() < 2) {
    return matches;
  }
  // Only an output whose bare name is a match's can be that match: most
  // runs ("*.DAT" into .TXT files) look at no name at all.
  std::map<std::string, size_t> byName;
  for (size_t i = 0; i < matches.size(); ++i) byName[upperBareName(matches[i].name)] = i;
  std::vector<bool> isOutput(matches.size(), false);
  for (size_t i = 0; i < matches.size(); ++i) {
    for (const std::string& output : possibleOutputs(options, matches[i].name, i == 0)) {
      auto found = byName.find(upperBareName(output));
      if (found == byName.end() || found->second == i || isOutput[found->second]) {
        continue;
      }
      std::string exact = output;
      if (options.mailOutput && options.mailboxName.empty() && !options.extensionGiven) {
        uint8_t type = itemTypeByte(host, std::string(inputDirectory) + matches[i].name);
        exact = deriveOutputName(options, matches[i].name, type);
        if (exact != output) continue;
      }
      NameLook written = host.lookAt(exact);
      NameLook match =
          host.lookAt(std::string(inputDirectory) + matches[found->second].name);
      // A store file is never replaced by an output: it stays an input.
      if (host.sameLooked(written, match) && !isStoreFile(host, match)) {
        isOutput[found->second] = true;
      }
    }
  }
  std::vector<FoundFile> inputs;
  for (size_t i = 0; i < matches.size(); ++i) {
    if (!isOutput[i]) inputs.push_back(std::move(matches[i]));
  }
  return inputs;
}

}  // namespace kestron
