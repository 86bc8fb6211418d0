#include "platform/answer_lines.h"

#include <algorithm>

namespace kestron {
namespace {

// Standard input is read in blocks of this size.
constexpr size_t kAnswerBlock = 4096;

}  // namespace

std::optional<std::string> nextAnswerLine(AnswerInput& input, ReadInputBlock read) {
  std::string& pending = input.pending;
  size_t scanned = 0;
  for (;;) {
    size_t lineEnd = pending.find('\n', scanned);
    if (lineEnd != std::string::npos) {
      size_t length = lineEnd;
      if (length > 0 && pending[length - 1] == '\r') --length;
      std::string line = pending.substr(0, length);
      pending.erase(0, lineEnd + 1);
      return line;
    }
    scanned = pending.size();
    if (input.ended) break;
    pending.resize(scanned + kAnswerBlock);
    int64_t n = read(pending.data() + scanned, kAnswerBlock);
    pending.resize(scanned + static_cast<size_t>(std::max<int64_t>(n, 0)));
    if (n <= 0) input.ended = true;
  }
  if (pending.empty()) return std::nullopt;
  std::string line = std::move(pending);
  pending.clear();
  return line;
}

}  // namespace kestron
