// Checks, or brings up to date, the examples of the user manual KESTRON.DOC.
//
// An example in the manual is a run of lines indented by four blanks:
//
//     Example: kestron MAIL.DAT /D        a shell command, run first
//     Then: kestron MAIL.DAT /C40         further commands, same directory
//     Typed: y                            a line typed at the console
//     Console:                            the whole console output, or
//     Console, first 5 lines:             only its first (or last) lines
//     File MAIL.TXT:                      a file after the commands, or
//     File LARGE.TXT, first 20 lines:     only its first (or last) lines
//     No file MAIL.TXT.                   a file that must not exist
//
// The lines shown under "Console" and "File" begin with "    |"; an output
// line that is not empty follows the bar after one blank. The example ends
// at the first line of another form. Every example runs in a new temporary
// directory holding copies of the sample store files (and of the folders
// of samples beside them, such as damaged/); the commands go
// through /bin/sh with the directory of the kestron binary first in PATH,
// so they are exactly what a user types. Output and manual lines are
// compared byte for byte; a line end is LF with an optional CR before it.
//
// Usage: manual_examples check  MANUAL KESTRON SAMPLES
//        manual_examples update MANUAL KESTRON SAMPLES NEW_MANUAL
// "check" exits 1 when any example differs; "update" writes the manual with
// every block replaced by what the program prints now.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndent = "    ";
constexpr std::string_view kBar = "    |";

enum class Source { Console, File, Absent };
enum class Part { All, First, Last };

struct Block {
  Source source = Source::Console;
  std::string fileName;
  Part part = Part::All;
  size_t count = 0;
  size_t headerLine = 0;  // index in the manual
  std::vector<std::string> lines;
};

struct Example {
  size_t firstLine = 0;
  size_t endLine = 0;  // one past the last line
  std::vector<std::string> commands;
  std::vector<std::vector<std::string>> typed;  // per command
  std::vector<Block> blocks;
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lines split at LF, a CR before the LF dropped; no empty last line for a
// text that ends with a line end.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (end < text.size() && !line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "Console:", "Console, first 5 lines:", "File X:", "File X, last 3 lines:".
std::optional<Block> parseBlockHeader(std::string_view rest) {
  if (rest.empty() || rest.back() != ':') return std::nullopt;
  rest.remove_suffix(1);
  Block block;
  if (startsWith(rest, "Console")) {
    rest.remove_prefix(7);
  } else if (startsWith(rest, "File ")) {
    rest.remove_prefix(5);
    size_t comma = rest.find(", ");
    block.source = Source::File;
    block.fileName = std::string(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    if (block.fileName.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (rest.empty()) return block;
  std::string text(rest);
  std::istringstream words(text);
  std::string comma, which, lines;
  size_t count = 0;
  if (!(words >> comma >> which >> count >> lines) || comma != "," ||
      (which != "first" && which != "last") || (lines != "lines" && lines != "line") ||
      count == 0) {
    return std::nullopt;
  }
  block.part = which == "first" ? Part::First : Part::Last;
  block.count = count;
  return block;
}

std::vector<Example> parseManual(const std::vector<std::string>& manual) {
  std::vector<Example> examples;
  size_t i = 0;
  while (i < manual.size()) {
    const std::string& line = manual[i];
    if (!startsWith(line, std::string(kIndent) + "Example: ")) {
      ++i;
      continue;
    }
    Example example;
    example.firstLine = i;
    example.commands.push_back(line.substr(kIndent.size() + 9));
    example.typed.emplace_back();
    ++i;
    while (i < manual.size()) {
      std::string_view current = manual[i];
      if (!startsWith(current, kIndent)) break;
      std::string_view rest = current.substr(kIndent.size());
      if (startsWith(rest, "Then: ")) {
        example.commands.emplace_back(rest.substr(6));
        example.typed.emplace_back();
        ++i;
      } else if (startsWith(rest, "Typed:")) {
        std::string_view typed = rest.substr(6);
        if (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
        example.typed.back().emplace_back(typed);
        ++i;
      } else if (startsWith(rest, "No file ") && rest.back() == '.') {
        Block block;
        block.source = Source::Absent;
        block.fileName = std::string(rest.substr(8, rest.size() - 9));
        block.headerLine = i;
        example.blocks.push_back(block);
        ++i;
      } else if (std::optional<Block> block = parseBlockHeader(rest)) {
        block->headerLine = i++;
        while (i < manual.size() && startsWith(manual[i], kBar)) {
          std::string_view shown = std::string_view(manual[i]).substr(kBar.size());
          if (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
          block->lines.emplace_back(shown);
          ++i;
        }
        example.blocks.push_back(std::move(*block));
      } else {
        break;
      }
    }
    example.endLine = i;
    examples.push_back(std::move(example));
  }
  return examples;
}

struct RunResult {
  std::string console;
  std::string errors;
  fs::path directory;
};

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::optional<RunResult> runExample(const Example& example, const fs::path& kestron,
                                    const fs::path& samples, const fs::path& scratch,
                                    size_t number) {
  fs::path work = scratch / ("example" + std::to_string(number));
  fs::path directory = work / "files";
  fs::create_directories(directory);
  for (const fs::directory_entry& entry : fs::directory_iterator(samples)) {
    if (entry.path().extension() == ".DAT") {
      fs::copy_file(entry.path(), directory / entry.path().filename());
    } else if (entry.is_directory()) {
      fs::copy(entry.path(), directory / entry.path().filename(),
               fs::copy_options::recursive);
    }
  }
  fs::path consolePath = work / "console";
  fs::path errorPath = work / "errors";
  for (size_t c = 0; c < example.commands.size(); ++c) {
    fs::path inputPath = work / ("typed" + std::to_string(c));
    {
      std::ofstream typed(inputPath, std::ios::binary);
      for (const std::string& line : example.typed[c]) typed << line << '\n';
    }
    std::string shell =
        "cd " + quoted(directory) + " && PATH=" + quoted(kestron.parent_path()) +
        ":\"$PATH\" && export PATH && { " + example.commands[c] + "\n} <" +
        quoted(inputPath) + " >>" + quoted(consolePath) + " 2>>" + quoted(errorPath);
    if (std::system(shell.c_str()) == -1) return std::nullopt;
  }
  return RunResult{readFile(consolePath), readFile(errorPath), directory};
}

// What the program wrote for `block`; nullopt when the file is missing.
std::optional<std::vector<std::string>> actualLines(const Block& block,
                                                    const RunResult& run) {
  std::vector<std::string> lines;
  if (block.source == Source::Console) {
    lines = splitLines(run.console);
  } else {
    fs::path path = run.directory / block.fileName;
    if (!fs::exists(path)) return std::nullopt;
    lines = splitLines(readFile(path));
  }
  if (block.part == Part::First && lines.size() > block.count) {
    lines.resize(block.count);
  } else if (block.part == Part::Last && lines.size() > block.count) {
    lines.erase(lines.begin(), lines.end() - static_cast<long>(block.count));
  }
  return lines;
}

std::string describe(const Block& block) {
  return block.source == Source::Console ? "console" : "file " + block.fileName;
}

void reportDifference(const std::vector<std::string>& expected,
                      const std::vector<std::string>& actual) {
  size_t n = std::max(expected.size(), actual.size());
  for (size_t k = 0; k < n; ++k) {
    const std::string* e = k < expected.size() ? &expected[k] : nullptr;
    const std::string* a = k < actual.size() ? &actual[k] : nullptr;
    if (e && a && *e == *a) continue;
    std::cout << "    first difference in line " << k + 1 << ":\n"
              << "      manual:  " << (e ? "\"" + *e + "\"" : "(no line)") << "\n"
              << "      program: " << (a ? "\"" + *a + "\"" : "(no line)") << "\n";
    return;
  }
}

std::string blockLine(const std::string& line) {
  return line.empty() ? std::string(kBar) : std::string(kBar) + " " + line;
}

int run(bool update, const fs::path& manualPath, const fs::path& kestron,
        const fs::path& samples, const fs::path& newManual) {
  std::vector<std::string> manual = splitLines(readFile(manualPath));
  std::vector<Example> examples = parseManual(manual);
  if (examples.empty()) {
    std::cout << manualPath << ": no examples found\n";
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "kestron-manual-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cout << "cannot create a temporary directory\n";
    return 1;
  }
  fs::path scratch = pattern;

  int failures = 0;
  std::vector<std::string> output;
  size_t copied = 0;
  for (size_t e = 0; e < examples.size(); ++e) {
    const Example& example = examples[e];
    std::optional<RunResult> result = runExample(example, kestron, samples, scratch, e);
    if (!result) {
      std::cout << "cannot run the example of line " << example.firstLine + 1 << "\n";
      ++failures;
      continue;
    }
    if (!result->errors.empty()) {
      std::cout << "line " << example.firstLine + 1 << ": `" << example.commands[0]
                << "` wrote to standard error:\n"
                << result->errors;
      ++failures;
    }
    for (const Block& block : example.blocks) {
      std::optional<std::vector<std::string>> actual = actualLines(block, *result);
      if (block.source == Source::Absent) {
        if (fs::exists(result->directory / block.fileName)) {
          std::cout << "line " << block.headerLine + 1 << ": `" << example.commands[0]
                    << "` created " << block.fileName << "\n";
          ++failures;
        }
        continue;
      }
      if (!actual) {
        std::cout << "line " << block.headerLine + 1 << ": `" << example.commands[0]
                  << "` wrote no " << block.fileName << "\n";
        ++failures;
        continue;
      }
      if (*actual != block.lines) {
        std::cout << "line " << block.headerLine + 1 << ": the " << describe(block)
                  << " of `" << example.commands[0] << "` differs from the manual\n";
        reportDifference(block.lines, *actual);
        ++failures;
      }
      if (update) {
        while (copied <= block.headerLine) output.push_back(manual[copied++]);
        for (const std::string& line : *actual) output.push_back(blockLine(line));
        copied = block.headerLine + 1 + block.lines.size();
      }
    }
  }
  fs::remove_all(scratch);

  if (update) {
    while (copied < manual.size()) output.push_back(manual[copied++]);
    std::ofstream out(newManual, std::ios::binary);
    for (const std::string& line : output) out << line << "\r\n";
    std::cout << examples.size() << " examples, " << failures << " differed; written "
              << newManual.string() << "\n";
    return out ? 0 : 1;
  }
  std::cout << examples.size() << " examples checked, " << failures << " differences\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool check = args.size() == 4 && args[0] == "check";
  bool update = args.size() == 5 && args[0] == "update";
  if (!check && !update) {
    std::cerr << "usage: manual_examples check MANUAL KESTRON SAMPLES\n"
                 "       manual_examples update MANUAL KESTRON SAMPLES NEW_MANUAL\n";
    return 2;
  }
  return run(update, args[1], fs::absolute(args[2]), fs::absolute(args[3]),
             update ? fs::path(args[4]) : fs::path());
}
