#include "driver/program.h"

namespace kestron {

int runProgram(Host& host, std::string_view commandTail) {
  (void)host; (void)commandTail;
  return 0;
}

std::string joinArguments(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

}  // namespace kestron
