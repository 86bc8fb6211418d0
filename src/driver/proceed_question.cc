/*
 * Turns a typed line into yes or no in two stages: readAnswer reduces it to a single answer or
 * rejects it, and askToProceed matches that against the accepted letters, looping until one fits.
 */
#include "driver/proceed_question.h"

#include "output/text_writer.h"
#include "platform/host.h"

namespace kestron {
namespace {

bool isYes(std::string_view answer) {
  return answer.empty() || answer == "Y" || answer == "y";
}

bool isNo(std::string_view answer) { return answer == "N" || answer == "n"; }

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

bool askToProceed(Host& host, TextWriter& console) {
  for (;;) {
    console.prompt("Proceed? [Yn]: ");
    // The writer buffers, so without this the host would wait for an answer before the question is
    // shown.
    console.flush();
    std::optional<std::string> line = host.readAnswerLine();
    console.lineEnd();
    if (!line) return false;
    std::optional<std::string> answer = readAnswer(*line);
    if (!answer) {
      console.lineEnd();
      console.text("Redo from start");
      console.lineEnd();
      continue;
    }
    if (isYes(*answer)) return true;
    if (isNo(*answer)) return false;
  }
}

}  // namespace kestron
