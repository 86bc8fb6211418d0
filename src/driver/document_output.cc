#include "store/document_context.h"

namespace kestron {

namespace {

// True when `name` is an existing store file: a document never replaces
// one (on Linux the shell expands an unquoted "*.DAT", and the last of
// the names would otherwise be overwritten as the output).
bool isStoreFile(Host& host, const std::string& name) {
  std::unique_ptr<InputFile> existing = host.openInput(name);
  if (!existing) return false;
  uint8_t signature[3] = {0, 0, 0};
  return existing->readAt(0, signature, 3) == 3 && signature[0] == 'V' &&
         signature[1] == 'I' && signature[2] == 'S';
}

}  // namespace

TextWriter* openDocument(DocumentContext& context) {
  const std::string& name = context.options.outputName;
  if (isStoreFile(context.host, name)) {
    context.console.text("**ERROR** Output file ");
    context.console.text(name);
    context.console.text(" is a message store file; it is not replaced");
    context.console.lineEnd();
    return nullptr;
  }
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
