// Files that are no regular files, for the tests of what refuses them
// (POSIX only): a FIFO nobody reads and a UNIX socket that listens.
#ifndef KESTRON_TESTS_SUPPORT_NON_REGULAR_FILES_H_
#define KESTRON_TESTS_SUPPORT_NON_REGULAR_FILES_H_

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace kestron::testing {

// Makes a FIFO at `fifo` and a bound socket at `socketPath`; the socket's
// descriptor, which the caller closes, or -1 when either could not be made.
inline int makeFifoAndSocket(const std::string& fifo, const std::string& socketPath) {
  if (::mkfifo(fifo.c_str(), 0600) != 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return -1;
  std::strcpy(address.sun_path, socketPath.c_str());
  int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (listening < 0) return -1;
  if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(listening);
    return -1;
  }
  return listening;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_NON_REGULAR_FILES_H_
