// Scratch directories and small file helpers for the disk host tests: each
// test gets a fresh directory under /tmp, removed with everything in it when
// the test ends, and can run code with that directory as the current one.
#ifndef KESTRON_TESTS_PLATFORM_TEMP_DIRECTORY_H_
#define KESTRON_TESTS_PLATFORM_TEMP_DIRECTORY_H_

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestron::testing {

class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/kestron_platform_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The absolute name of `relative` inside the directory.
  std::string operator/(const std::string& relative) const {
    return path_ + "/" + relative;
  }

 private:
  std::string path_;
};

// Makes `path` the current directory until it goes out of scope.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

inline void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

inline void makeDirectory(const std::string& path) { ::mkdir(path.c_str(), 0777); }

// The names in `directory` but "." and "..", in byte order.
inline std::vector<std::string> listNames(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_TEMP_DIRECTORY_H_
