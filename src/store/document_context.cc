/*
 * Creates the output file and the text writer on top of it, leaving both in the context; on
 * failure it reports to the console and returns null.
 */
#include "store/document_context.h"

namespace kestron {

TextWriter* openDocument(DocumentContext& context) {
  const std::string& name = context.options.outputName;
  context.document.file = context.host.createFile(name);
  if (!context.document.file) {
    context.console.text("**ERROR** Cannot create output file ");
    context.console.text(name);
    context.console.lineEnd();
    return nullptr;
  }
  context.document.writer = std::make_unique<TextWriter>(
      ChannelKind::CreatedFile, *context.document.file);
  return context.document.writer.get();
}

}  // namespace kestron
