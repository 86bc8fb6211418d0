#include "platform/windows/wide_text.h"

#include <windows.h>

#include <array>

#include "platform/wildcard_match.h"

namespace kestron {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool startsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring wideText(std::string_view utf8) {
  if (utf8.empty()) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                     static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), length);
  return wide;
}

std::string utf8Text(std::wstring_view wide) {
  if (wide.empty()) return {};
  int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                            nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                        utf8.data(), length, nullptr, nullptr);
  return utf8;
}

size_t completeUtf8Length(std::string_view utf8) {
  // A lead byte within the last three bytes whose sequence runs past the
  // end; continuation bytes (10xxxxxx) are stepped over to find it.
  size_t size = utf8.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    auto byte = static_cast<unsigned char>(utf8[size - back]);
    if ((byte & 0xC0) == 0x80) continue;
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  return size;
}

std::optional<std::wstring> devicePath(std::string_view name) {
  size_t cut = name.find_last_of("/\\:");
  std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  // The device is named by what stands before the first dot, blanks at
  // its end left out: "NUL", "nul.txt" and "COM1 .log" alike.
  std::string base(last.substr(0, last.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = upperAscii(c);
  static constexpr std::array<std::string_view, 4> kPlain = {"NUL", "CON", "AUX", "PRN"};
  bool device = false;
  for (std::string_view plain : kPlain) device = device || base == plain;
  if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
      base[3] >= '1' && base[3] <= '9') {
    device = true;
  }
  if (!device) return std::nullopt;
  // The console is written through its output buffer, which is what "CON"
  // means to a program writing to it.
  if (base == "CON") return std::wstring(L"CONOUT$");
  return std::wstring(kDevicePrefix) + wideText(base);
}

std::optional<std::wstring> systemPath(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::wstring wide = wideText(name);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (startsWith(wide, kLongPrefix) || startsWith(wide, kDevicePrefix)) return wide;
  DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  // A trailing separator the user typed stays: it says "a directory".
  if (isSeparator(name.back()) && full.back() != L'\\') full += L'\\';
  if (startsWith(full, L"\\\\")) return std::wstring(kUncPrefix) + full.substr(2);
  return std::wstring(kLongPrefix) + full;
}

std::wstring withoutLongPrefix(std::wstring_view path) {
  if (startsWith(path, kUncPrefix)) {
    return L"\\\\" + std::wstring(path.substr(kUncPrefix.size()));
  }
  if (startsWith(path, kLongPrefix)) return std::wstring(path.substr(kLongPrefix.size()));
  return std::wstring(path);
}

}  // namespace kestron
