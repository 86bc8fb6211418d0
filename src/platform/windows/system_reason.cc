#include "platform/windows/system_reason.h"

#include <windows.h>

#include <string_view>

#include "platform/windows/wide_text.h"

namespace kestron {
namespace {

struct ReasonWords {
  uint32_t error;
  std::string_view words;
};

// Each Win32 error a run can meet, with the words of the errno the POSIX
// build meets in the same place.
constexpr ReasonWords kReasons[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_BAD_NETPATH, "No such file or directory"},
    {ERROR_BAD_NET_NAME, "No such file or directory"},
    {ERROR_BAD_PATHNAME, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_PRIVILEGE_NOT_HELD, "Operation not permitted"},
    {ERROR_SHARING_VIOLATION, "Device or resource busy"},
    {ERROR_LOCK_VIOLATION, "Device or resource busy"},
    {ERROR_UNABLE_TO_REMOVE_REPLACED, "Device or resource busy"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_DIRECTORY, "Not a directory"},
    {ERROR_DIR_NOT_EMPTY, "Directory not empty"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_INVALID_NAME, "Invalid argument"},
    {ERROR_INVALID_PARAMETER, "Invalid argument"},
    {ERROR_NOT_ENOUGH_MEMORY, "Cannot allocate memory"},
    {ERROR_OUTOFMEMORY, "Cannot allocate memory"},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_PIPE_NOT_CONNECTED, "Broken pipe"},
    {ERROR_NOT_SAME_DEVICE, "Invalid cross-device link"},
    {ERROR_INVALID_FUNCTION, "Operation not supported"},
    {ERROR_NOT_SUPPORTED, "Operation not supported"},
    {ERROR_CANT_RESOLVE_FILENAME, "Too many levels of symbolic links"},
    {ERROR_DEV_NOT_EXIST, "No such device"},
    {ERROR_NOT_READY, "No such device or address"},
    {ERROR_CRC, "Input/output error"},
    {ERROR_SECTOR_NOT_FOUND, "Input/output error"},
    {ERROR_WRITE_FAULT, "Input/output error"},
    {ERROR_READ_FAULT, "Input/output error"},
    {ERROR_GEN_FAILURE, "Input/output error"},
    {ERROR_IO_DEVICE, "Input/output error"},
    {ERROR_NETNAME_DELETED, "Input/output error"},
    {ERROR_UNEXP_NET_ERR, "Input/output error"},
    {ERROR_SEM_TIMEOUT, "Connection timed out"},
};

// The system's message in English where it has one, without its full stop
// and line end.
std::string systemMessage(uint32_t error) {
  wchar_t* text = nullptr;
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                           FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0) {
    length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  }
  std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' ||
                              message.back() == L'.' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return "Unknown error " + std::to_string(error);
  return utf8Text(message);
}

}  // namespace

std::string systemReason(uint32_t error) {
  for (const ReasonWords& reason : kReasons) {
    if (reason.error == error) return std::string(reason.words);
  }
  return systemMessage(error);
}

}  // namespace kestron
