// kestron: converts message store files into CR LF text files.
#include "driver/program.h"
#include "platform/posix/disk_host.h"

int main(int argc, char** argv) {
  kestron::DiskHost host;
  return kestron::runProgram(host,
                             kestron::joinArguments(argc - 1, argv + 1));
}
