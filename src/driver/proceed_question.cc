#include "driver/proceed_question.h"

#include "output/text_writer.h"
#include "platform/host.h"

namespace kestron {
namespace {

// The four answers, each a letter in either case; an empty answer is yes.
std::optional<ProceedAnswer> answerOf(std::string_view answer) {
  if (answer.empty()) return ProceedAnswer::Yes;
  if (answer.size() != 1) return std::nullopt;
  switch (answer[0]) {
    case 'Y':
    case 'y':
      return ProceedAnswer::Yes;
    case 'N':
    case 'n':
      return ProceedAnswer::No;
    case 'A':
    case 'a':
      return ProceedAnswer::All;
    case 'Q':
    case 'q':
      return ProceedAnswer::Quit;
    default:
      return std::nullopt;
  }
}

bool onlyBlanks(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> readAnswer(std::string_view line) {
  size_t start = line.find_first_not_of(" \t\n");
  // A blank line is an empty answer, which isYes accepts, and not a rejected one.
  if (start == std::string_view::npos) return std::string();
  line.remove_prefix(start);
  if (line[0] == '"') {
    size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return std::string(line.substr(1));
    if (!onlyBlanks(line.substr(close + 1))) return std::nullopt;
    return std::string(line.substr(1, close - 1));
  }
  // A quoted answer has returned by now, so a comma inside quotes does not reject the line.
  size_t comma = line.find(',');
  if (comma != std::string_view::npos) return std::nullopt;
  // Always finds something, because line[0] is known not to be a blank.
  size_t end = line.find_last_not_of(' ');
  return std::string(line.substr(0, end + 1));
}

ProceedAnswer askToProceed(Host& host, TextWriter& console) {
  for (;;) {
    console.prompt("Proceed? [Ynaq]: ");
    console.flush();
    std::optional<std::string> line = host.readAnswerLine();
    console.lineEnd();
    if (!line) return ProceedAnswer::No;
    std::optional<std::string> answer = readAnswer(*line);
    if (!answer) {
      console.lineEnd();
      console.text("Redo from start");
      console.lineEnd();
      continue;
    }
    if (std::optional<ProceedAnswer> known = answerOf(*answer)) return *known;
  }
}

}  // namespace kestron
