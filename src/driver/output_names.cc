#include "driver/output_names.h"

#include "driver/conversion_options.h"

namespace kestron {

std::string_view directoryPart(std::string_view name) {
  size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? std::string_view()
                                             : name.substr(0, separator + 1);
}

namespace {

constexpr uint8_t kThreadTypeByte = 3;

std::string_view extensionOf(const ConversionOptions& options, uint8_t itemTypeByte) {
  if (!options.mailOutput || options.extensionGiven) {
    return options.outputExtension;
  }
  return itemTypeByte == kThreadTypeByte ? ".MBX" : ".EML";
}

}  // namespace

std::string deriveOutputName(const ConversionOptions& options, std::string_view inputName,
                             uint8_t itemTypeByte) {
  std::string_view directory = directoryPart(inputName);
  std::string_view fileName = inputName.substr(directory.size());
  std::string_view base = fileName.substr(0, fileName.find('.'));
  std::string name = options.outputPrefix;
  name += directory;
  name += base;
  name += extensionOf(options, itemTypeByte);
  return name;
}

void splitOutputPattern(ConversionOptions& options) {
  size_t star = options.outputName.find('*');
  if (star == std::string::npos) return;
  options.outputPrefix = options.outputName.substr(0, star);
  options.outputExtension = options.outputName.substr(star + 1);
  options.extensionGiven = true;
  options.outputName.clear();
}

}  // namespace kestron
