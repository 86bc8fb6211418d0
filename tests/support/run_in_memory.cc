#include "run_in_memory.h"

#include <gtest/gtest.h>

#include "driver/program.h"

namespace kestron::testing {

std::string runInMemory(MemoryHost& host, std::string_view commandTail) {
  host.consoleOutput.clear();
  EXPECT_EQ(runProgram(host, commandTail), 0);
  return host.consoleOutput;
}

std::string consoleAfterBanner(const std::string& console) {
  EXPECT_EQ(console.substr(0, kBanner.size()), kBanner);
  return console.size() >= kBanner.size() ? console.substr(kBanner.size())
                                          : std::string();
}

std::string crlfLines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace kestron::testing
