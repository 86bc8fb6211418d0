// Names the run derives: the output name of an input (the output pattern's
// prefix, the input's path and name up to the name's first ".", the
// pattern's extension), the split of an output pattern at its "*", and the
// directory part of a wildcard pattern.
#ifndef KESTRON_DRIVER_OUTPUT_NAMES_H_
#define KESTRON_DRIVER_OUTPUT_NAMES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

struct ConversionOptions;

// Everything up to and including the last "/" or "\" ("" when none).
std::string_view directoryPart(std::string_view name);

// ..\MAIL.DAT gives ..\MAIL.TXT: the name is cut at its own first ".",
// never at a "." of the directories before it. Without an extension from
// the output pattern, mail output (/M) ends the name in .MBX for a forum
// thread (item type byte 3) and in .EML for the other items.
std::string deriveOutputName(const ConversionOptions& options, std::string_view inputName,
                             uint8_t itemTypeByte = 0);

// An output name with "*" becomes the prefix before and the extension
// after its first "*", and the output name itself is emptied.
void splitOutputPattern(ConversionOptions& options);

}  // namespace kestron

#endif  // KESTRON_DRIVER_OUTPUT_NAMES_H_
