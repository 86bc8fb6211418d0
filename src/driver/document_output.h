// The conversion of one accepted store file: its item is decoded, its
// output document created (unless the run is index-only), its index line
// written and the document rendered and closed. Every console line of that
// step is printed here; the decoders and renderers below print nothing.
#ifndef KESTRON_DRIVER_DOCUMENT_OUTPUT_H_
#define KESTRON_DRIVER_DOCUMENT_OUTPUT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console_messages.h"
#include "output/code_page_437.h"

namespace kestron {

class Host;
class StoreReader;
class TextWriter;
struct ConversionOptions;
struct StoreHeader;

// A created output document, or why there is none.
struct CreatedDocument {
  std::unique_ptr<TextWriter> writer;
  std::optional<ConsoleMessage> failure;
};

// Creates the output document `name` as a file channel writing `encoding`.
// An existing store file is never replaced (on Linux the shell expands an
// unquoted "*.DAT", and the last of the names would otherwise be
// overwritten as the output).
CreatedDocument createDocument(
    Host& host, const std::string& name,
    OutputEncoding encoding = OutputEncoding::CodePage437);

// What the conversion of one file uses: the reader stands right behind
// the common header.
struct ItemConversion {
  Host& host;
  TextWriter& console;
  TextWriter* index;  // the open index file, or null
  const ConversionOptions& options;
  std::string_view inputName;
  const std::string& outputName;
  StoreReader& reader;
  const StoreHeader& header;
};

struct ItemResult {
  // False when the file was given up (its output could not be created, or
  // the thread is too large): it is then not counted.
  bool converted = true;
  // Messages of the item, added to the run's message total.
  int32_t messageCount = 0;
};

ItemResult convertItem(const ItemConversion& conversion);

}  // namespace kestron

#endif  // KESTRON_DRIVER_DOCUMENT_OUTPUT_H_
