// ConversionOptions holds the settings of one run as the command line gave
// them: the input and output names, the output pattern's prefix and
// extension, the index name, the flags /D /T /TO /A /L /X, and the tab and
// text widths. It is filled once by parseCommandLine; afterwards only the
// conversion run touches it (the output pattern and the wildcard flag).
#ifndef KESTRON_DRIVER_CONVERSION_OPTIONS_H_
#define KESTRON_DRIVER_CONVERSION_OPTIONS_H_

#include <cstdint>
#include <string>

namespace kestron {

inline constexpr int16_t kDefaultTextWidth = 65;
inline constexpr int16_t kDefaultTabWidth = 5;

struct ConversionOptions {
  std::string inputName;
  std::string outputName;
  std::string outputPrefix;
  std::string outputExtension = ".TXT";
  std::string indexName;
  bool writeIndex = false;
  bool showDates = false;
  bool showTree = false;
  bool treeOrder = false;
  bool askEach = false;
  bool indexOnly = false;
  int16_t tabWidth = kDefaultTabWidth;
  int16_t textWidth = kDefaultTextWidth;
  bool wildcardRun = false;
};

}  // namespace kestron

#endif  // KESTRON_DRIVER_CONVERSION_OPTIONS_H_
