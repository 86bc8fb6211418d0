// The answer lines a host reads from standard input: split at LF, a CR
// before it dropped, the text after the last LF a line of its own. Shared
// by the hosts on a disk, which differ only in how they read a block.
#ifndef KESTRON_PLATFORM_ANSWER_LINES_H_
#define KESTRON_PLATFORM_ANSWER_LINES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kestron {

// Reads at most `count` bytes into `buffer`: the number read, 0 at the end
// of the input, negative on an error (which ends it too).
using ReadInputBlock = int64_t (*)(char* buffer, size_t count);

// What has been read of standard input and not yet handed out.
struct AnswerInput {
  std::string pending;
  bool ended = false;
};

// The next line without its line end; nullopt once the input has ended
// before a line could be read.
std::optional<std::string> nextAnswerLine(AnswerInput& input, ReadInputBlock read);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_ANSWER_LINES_H_
