// Whole files and directory listings for the Windows tests, through the
// wide-character calls, so that any name works (the C++ streams of the
// Windows runtime take names in the ANSI code page).
#ifndef KESTRON_TESTS_PLATFORM_WIDE_FILES_H_
#define KESTRON_TESTS_PLATFORM_WIDE_FILES_H_

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/windows/wide_text.h"

namespace kestron::testing {

inline void put(const std::string& path, const std::string& bytes) {
  HANDLE file = ::CreateFileW(systemPath(path)->c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

// The bytes of the file, read as a reader that shares it with everybody.
inline std::optional<std::string> stored(const std::string& path) {
  HANDLE file = ::CreateFileW(systemPath(path)->c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0)
    bytes.append(buffer, n);
  ::CloseHandle(file);
  return bytes;
}

// The names in `directory`, hidden ones included, spelled as stored.
inline std::set<std::string> entriesOf(const std::string& directory) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((*systemPath(directory) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = utf8Text(found.cFileName);
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_PLATFORM_WIDE_FILES_H_
