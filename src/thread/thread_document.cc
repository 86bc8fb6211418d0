/*
 * Returns a fixed result without reading the context or writing anything.
 */
#include "thread/thread_document.h"

namespace kestron {

DocumentResult writeThreadDocument(DocumentContext& context) {
  (void)context;
  return {true, 0};
}

}  // namespace kestron
