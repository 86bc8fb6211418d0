// Scratch directories and small file helpers for the disk host tests: each
// test gets a fresh directory under /tmp (the user's temporary directory on
// Windows), removed with everything in it when the test ends, and can run
// code with that directory as the current one.
#ifndef KESTRON_TESTS_PLATFORM_TEMP_DIRECTORY_H_
#define KESTRON_TESTS_PLATFORM_TEMP_DIRECTORY_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#ifdef _WIN32
  TempDirectory() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned serial = 0; path_.empty() && serial < 1000; ++serial) {
      std::filesystem::path made =
          base / ("kestron_platform_" + std::to_string(::GetCurrentProcessId()) + "_" +
                  std::to_string(::GetTickCount64()) + "_" + std::to_string(serial));
      std::error_code error;
      if (std::filesystem::create_directory(made, error)) path_ = made.string();
    }
  }
#else
  TempDirectory() {
    char pattern[] = "/tmp/kestron_platform_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made != nullptr ? made : "";
  }
#endif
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

#ifdef _WIN32
// On a disk that ignores case: whether the entry exists spelled exactly so,
// every component of `path` inside the scratch directory included.
inline bool exists(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path whole = fs::u8path(path).lexically_normal();
  std::error_code error;
  if (!fs::exists(fs::symlink_status(whole, error))) return false;
  for (fs::path at = whole; at.has_relative_path() && at != at.root_path();
       at = at.parent_path()) {
    if (at.filename().empty() || at.filename() == ".") continue;
    if (at.filename().string().rfind("kestron_platform_", 0) == 0) break;
    bool spelled = false;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(at.parent_path(), error)) {
      spelled = spelled || entry.path().filename() == at.filename();
    }
    if (!spelled) return false;
  }
  return true;
}

inline void makeDirectory(const std::string& path) {
  std::error_code ignored;
  std::filesystem::create_directory(std::filesystem::u8path(path), ignored);
}
#else
inline bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

inline void makeDirectory(const std::string& path) { ::mkdir(path.c_str(), 0777); }
#endif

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
