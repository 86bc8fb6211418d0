#include "text/message_text.h"

namespace kestron {

void writeMessageText(StoreReader& reader, int32_t totalLength,
                      const TextSettings& settings, TextWriter& document) {
  (void)settings;
  document.text(reader.readText(totalLength));
  document.lineEnd();
}

}  // namespace kestron
