#include "driver/run_names.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "driver/conversion_options.h"
#include "driver/output_names.h"
#include "platform/host.h"
#include "store/store_header.h"

namespace kestron {

FileLooks lookAtNames(const Run& run, const FileNames& names,
                      const std::string& inputPath) {
  // Standard output has no name, but may be a file all the same.
  if (run.options.toStandardOutput) {
    return {run.host.lookAt(inputPath), run.host.lookAtStandardOutput()};
  }
  return {run.host.lookAt(inputPath), run.host.lookAt(names.outputName)};
}

namespace {

// The item type byte of a store file, on which the extension of a mail
// output depends: 0 for a file too short to hold one or not there (which
// the checks of the file then tell), or why it could not be read.
struct TypeByte {
  uint8_t type = 0;
  std::optional<ConsoleMessage> failure;
  std::string reason;
};

TypeByte itemTypeByteOf(Run& run, const std::string& inputName) {
  NameLook look = run.host.lookAt(run.inputDirectory + inputName);
  std::unique_ptr<InputFile> input = run.host.openLooked(look);
  if (!input) {
    if (look.refused != NameLook::Refusal::System) return {};
    return {0, ConsoleMessage::CannotOpenInput, look.refusal};
  }
  uint8_t start[kItemTypeOffset + 1] = {};
  int64_t read = input->readAt(0, start, kItemTypeOffset + 1);
  if (read == InputFile::kReadError ||
      (read < kItemTypeOffset + 1 && read < input->size())) {
    return {0, ConsoleMessage::CannotReadInput, input->failureReason()};
  }
  return {read == kItemTypeOffset + 1 ? start[kItemTypeOffset] : uint8_t{0}, {}, {}};
}

}  // namespace

FileNames namesOf(Run& run, std::string inputName, std::string outputName) {
  const ConversionOptions& o = run.options;
  if (o.mailOutput && !o.mailboxName.empty()) {
    return {std::move(inputName), o.mailboxName, false, {}, {}};
  }
  if (o.toStandardOutput) {
    return {std::move(inputName), std::string(kStandardOutputName), true, {}, {}};
  }
  bool given = !outputName.empty();
  TypeByte type;
  if (!given) {
    if (o.mailOutput && !o.extensionGiven) type = itemTypeByteOf(run, inputName);
    outputName = deriveOutputName(o, inputName, type.type);
  }
  FileNames names{std::move(inputName), std::move(outputName), given, {}, {}};
  // A name made from a type that could not be read would be wrong: the
  // file is given up instead.
  names.unreadable = type.failure;
  names.unreadableReason = std::move(type.reason);
  return names;
}

void takeLooks(Run& run, FileWork& work) {
  work.looks = lookAtNames(run, work.names, run.inputDirectory + work.names.inputName);
}

}  // namespace kestron
