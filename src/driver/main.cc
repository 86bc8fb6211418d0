// kestron: converts message store files into CR LF text files.
#include "driver/program.h"
#include "platform/native_host.h"

#ifdef _WIN32
#include <string>
#include <vector>

// The arguments come from the wide command line, so that names outside the
// code page arrive intact; patterns in them are expanded by the program
// itself, as everywhere.
int main() {
  std::vector<std::string> arguments = kestron::commandArguments();
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  kestron::WindowsHost host;
  return kestron::runProgram(
      host, kestron::joinArguments(static_cast<int>(pointers.size()), pointers.data()));
}
#else
int main(int argc, char** argv) {
  kestron::DiskHost host;
  return kestron::runProgram(host, kestron::joinArguments(argc - 1, argv + 1));
}
#endif
