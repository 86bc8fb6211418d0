// An output file that is a string: what a TextWriter hands over is
// appended to it, for texts that are made first and written or sent on
// later (an index record, the console lines of a file converted while
// earlier files are still being converted).
#ifndef KESTRON_OUTPUT_STRING_SINK_H_
#define KESTRON_OUTPUT_STRING_SINK_H_

#include <string>
#include <string_view>

#include "platform/host.h"

namespace kestron {

class StringSink : public OutputFile {
 public:
  explicit StringSink(std::string& target) : target_(target) {}
  bool write(std::string_view bytes) override {
    target_.append(bytes);
    return true;
  }
  bool close() override { return true; }
  void discard() override {}
  std::string failureReason() const override { return {}; }

 private:
  std::string& target_;
};

}  // namespace kestron

#endif  // KESTRON_OUTPUT_STRING_SINK_H_
