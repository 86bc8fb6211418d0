#include "html/page_writer.h"

namespace kestron {

bool PageWriter::flush() {
  if (!buffer_.empty()) {
    if (!failed_ && !file_.write(buffer_)) failed_ = true;
    buffer_.clear();
  }
  return !failed_;
}

}  // namespace kestron
