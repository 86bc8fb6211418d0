// The file handling of a conversion run without the conversion: every
// *.DAT file of the current directory is read with one positioned read and
// written unchanged, in writes of 64 KiB, to a hidden temporary file that
// is then renamed over NAME.CPY, as kestron writes its documents. Its time
// is the least a run that never leaves a half-written document can take on
// this machine's file system, which tools/bench_vs_cat.sh sets beside
// kestron's and cat's. With JOBS, that many threads take the files in
// turn, as a run converting several files at once does (/Jn): the least
// such a run can take.
//
// Usage: safe_copy [JOBS]   (in the directory of the store files)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kWriteSize = 64 * 1024;

std::vector<std::string> storeFiles() {
  std::vector<std::string> names;
  DIR* directory = opendir(".");
  if (directory == nullptr) return names;
  while (const dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".DAT") == 0) {
      names.push_back(name);
    }
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

bool writeAll(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t n = write(fd, bytes, std::min(count, kWriteSize));
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool copyThroughTemporary(const std::string& name, int serial,
                          std::vector<char>& buffer) {
  int in = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status;
  bool ok = fstat(in, &status) == 0;
  auto size = static_cast<size_t>(status.st_size);
  if (ok && buffer.size() < size) buffer.resize(size);
  ok = ok && pread(in, buffer.data(), size, 0) == static_cast<ssize_t>(size);
  close(in);
  if (!ok) return false;
  std::string temporary =
      ".safe-copy-" + std::to_string(getpid()) + "-" + std::to_string(serial);
  std::string target = name.substr(0, name.size() - 4) + ".CPY";
  int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return false;
  ok = writeAll(out, buffer.data(), size);
  ok = close(out) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int jobs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::vector<std::string> names = storeFiles();
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto copyFiles = [&] {
    std::vector<char> buffer;
    for (size_t k; (k = next++) < names.size();) {
      if (!copyThroughTemporary(names[k], static_cast<int>(k), buffer)) {
        std::fprintf(stderr, "safe_copy: %s: failed\n", names[k].c_str());
        failed = true;
      }
    }
  };
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(copyFiles);
  copyFiles();
  for (std::thread& thread : threads) thread.join();
  return failed ? 1 : 0;
}
