// What a document writer gets for one accepted store file: the host, the
// reader standing behind the common header, the header, the run's options
// (with the output name to create), the console, the open index (or none),
// and the slot in which the writer leaves its open output document for the
// driver to close. openDocument creates that output; when it cannot, it
// writes one "**ERROR**" line and the writer gives the file up.
#ifndef KESTRON_STORE_DOCUMENT_CONTEXT_H_
#define KESTRON_STORE_DOCUMENT_CONTEXT_H_

#include <cstdint>
#include <memory>

#include "driver/conversion_options.h"
#include "driver/text_writer.h"
#include "platform/host.h"
#include "store/store_header.h"
#include "store/store_reader.h"

namespace kestron {

// The output document of the file being converted; owned by the driver.
struct OpenDocument {
  std::unique_ptr<OutputFile> file;
  std::unique_ptr<TextWriter> writer;
};

struct DocumentContext {
  Host& host;
  StoreReader& reader;
  int64_t fileLength;
  const StoreHeader& header;
  const ConversionOptions& options;
  TextWriter& console;
  TextWriter* index;  // the open index file, or null
  OpenDocument& document;
};

// What a writer reports back to the driver.
struct DocumentResult {
  // False when the file was given up (its output could not be created, or
  // the thread is too large): it is then not counted.
  bool converted = true;
  // Messages of the item, added to the run's message total.
  int32_t messageCount = 0;
};

// Creates the output document named by options.outputName. Returns its
// writer, or null after an "**ERROR**" line: the file cannot be created,
// or it is an existing store file, which is never replaced.
TextWriter* openDocument(DocumentContext& context);

}  // namespace kestron

#endif  // KESTRON_STORE_DOCUMENT_CONTEXT_H_
