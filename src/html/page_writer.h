// A page on its way to its file: the renderers append markup to one
// buffer, which goes to the page's OutputFile whenever it holds
// kPageChunk bytes, so a page of any size holds only a chunk in memory,
// and the writes are few and large. A failed write is remembered by the
// file (OutputFile), whose close then fails; the renderer goes on.
#ifndef KESTRON_HTML_PAGE_WRITER_H_
#define KESTRON_HTML_PAGE_WRITER_H_

#include <string>

#include "platform/host.h"

namespace kestron {

inline constexpr size_t kPageChunk = 64 * 1024;

class PageWriter {
 public:
  explicit PageWriter(OutputFile& file) : file_(file) { buffer_.reserve(2 * kPageChunk); }
  PageWriter(const PageWriter&) = delete;
  PageWriter& operator=(const PageWriter&) = delete;
  ~PageWriter() { flush(); }

  // The buffer to append to; hand it on with done() after each piece.
  std::string& out() { return buffer_; }
  void done() {
    if (buffer_.size() >= kPageChunk) flush();
  }
  // Sends what the buffer holds to the file; false when a write failed.
  bool flush();

 private:
  OutputFile& file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kestron

#endif  // KESTRON_HTML_PAGE_WRITER_H_
