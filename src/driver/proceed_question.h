// The /A question "Proceed? [Ynaq]: " asked before each file: an empty
// answer or Y converts, N skips, A converts this file and every later one
// without asking, Q converts no further file; anything else asks again,
// and a line with more than one answer on it gets "Redo from start".
#ifndef KESTRON_DRIVER_PROCEED_QUESTION_H_
#define KESTRON_DRIVER_PROCEED_QUESTION_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestron {

class Host;
class TextWriter;

enum class ProceedAnswer { Yes, No, All, Quit };

// The answer read from one line, or nullopt when the line must be typed
// again ("Redo from start": a comma, or text after a closing quote).
std::optional<std::string> readAnswer(std::string_view line);

// Asks until one of the four answers is given. Standard input that ends
// before an answer counts as No.
ProceedAnswer askToProceed(Host& host, TextWriter& console);

}  // namespace kestron

#endif  // KESTRON_DRIVER_PROCEED_QUESTION_H_
