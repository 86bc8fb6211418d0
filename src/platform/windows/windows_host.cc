#include "platform/windows/windows_host.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/temporary_names.h"
#include "platform/wildcard_match.h"
#include "platform/windows/system_reason.h"
#include "platform/windows/wide_text.h"

namespace kestron {
namespace {

// Characters that FindFirstFileExW takes as a pattern, not as a name.
bool holdsPatternCharacters(std::wstring_view path) {
  return path.find_first_of(L"*?<>\"") != std::wstring_view::npos;
}

SeenEntry::Kind kindOf(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SeenEntry::Kind::Directory;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
      reparseTag == IO_REPARSE_TAG_SYMLINK) {
    return SeenEntry::Kind::Link;
  }
  return SeenEntry::Kind::Regular;
}

// What stands at `path` (a system path), and its spelling on the disk: the
// path with its last component as the directory lists it.
SeenEntry lookAtPath(std::wstring& path) {
  SeenEntry seen;
  DWORD error = 0;
  if (path.back() != L'\\' && !holdsPatternCharacters(path.substr(4))) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
      ::FindClose(search);
      seen.state = SeenEntry::State::Present;
      seen.kind = kindOf(found.dwFileAttributes, found.dwReserved0);
      seen.size = static_cast<int64_t>((uint64_t{found.nFileSizeHigh} << 32) |
                                       found.nFileSizeLow);
      seen.systemBits = found.dwFileAttributes;
      path = path.substr(0, path.rfind(L'\\') + 1) + found.cFileName;
      return seen;
    }
    error = ::GetLastError();
  } else {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
      seen.state = SeenEntry::State::Present;
      seen.kind = kindOf(data.dwFileAttributes, 0);
      seen.systemBits = data.dwFileAttributes;
      return seen;
    }
    error = ::GetLastError();
  }
  // A missing directory on the way tells nothing of the name itself.
  if (error == ERROR_FILE_NOT_FOUND) seen.state = SeenEntry::State::Missing;
  return seen;
}

// The volume and file number of what `look` names, taken once; false
// where nothing can be opened there.
bool learnIdentity(NameLook& look) {
  SeenEntry& seen = look.entry;
  if (!look.path || seen.state == SeenEntry::State::Missing) return false;
  if (seen.volume != 0 || seen.fileNumber != 0) return true;
  HANDLE file =
      ::CreateFileW(wideText(*look.path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  if (!known) return false;
  seen.volume = info.dwVolumeSerialNumber;
  seen.fileNumber = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

// Where a symbolic link at `path` leads, as a system path; the path itself
// when it leads nowhere that can be opened.
std::wstring linkTarget(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring target(32768, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  ::CloseHandle(file);
  if (length == 0 || length >= target.size()) return path;
  target.resize(length);
  return target;
}

// A name cut after its last "/" or "\" (the directory keeps it).
std::pair<std::string, std::string> splitLast(const std::string& name) {
  size_t cut = name.find_last_of("/\\");
  if (cut == std::string::npos) return {std::string(), name};
  return {name.substr(0, cut + 1), name.substr(cut + 1)};
}

}  // namespace

WindowsHost::WindowsHost()
    : console_(consoleSink(StandardStream::Output)),
      errorConsole_(consoleSink(StandardStream::Error)),
      standardOutput_(standardOutputSink()) {
  temporaries_.host = temporaryHostOfThisComputer();
  temporaries_.process = ::GetCurrentProcessId();
  temporaries_.processTag = wideText(std::string(kTemporaryPrefix) + temporaries_.host +
                                     "-" + std::to_string(temporaries_.process) + "-");
}
WindowsHost::~WindowsHost() = default;

NameLook WindowsHost::lookAt(const std::string& name) {
  NameLook look{name, {}, {}, NameLook::Refusal::None, {}};
  if (std::optional<std::wstring> device = devicePath(name)) {
    look.entry.state = SeenEntry::State::Present;
    look.path = utf8Text(*device);
    return look;
  }
  std::optional<std::wstring> path = systemPath(name);
  if (!path) return look;
  look.entry = lookAtPath(*path);
  look.path = utf8Text(*path);
  return look;
}

std::unique_ptr<InputFile> WindowsHost::openLooked(NameLook& look) {
  if (!look.path) return nullptr;
  // A device is never opened for reading: CON would wait for the keyboard.
  if (devicePath(look.name)) {
    look.refused = NameLook::Refusal::NotRegular;
    return nullptr;
  }
  if (look.entry.state == SeenEntry::State::Present &&
      look.entry.kind == SeenEntry::Kind::Directory) {
    look.refused = NameLook::Refusal::System;
    look.refusal = "Is a directory";
    return nullptr;
  }
  return openRegularInput(wideText(*look.path), &look);
}

Opened<OutputFile> WindowsHost::createLooked(NameLook& look) {
  // Names left with "*" or "?" (an output pattern with two "*") are not
  // created: no later wildcard search could name them back.
  if (!look.path || hasWildcard(look.name)) return {};
  if (devicePath(look.name)) return openDeviceOutput(wideText(*look.path));
  std::wstring target = wideText(*look.path);
  SeenEntry seen = look.entry;
  if (seen.state == SeenEntry::State::Present && seen.kind == SeenEntry::Kind::Link) {
    target = linkTarget(target);
    seen = lookAtPath(target);
  }
  bool present = seen.state == SeenEntry::State::Present;
  if ((present && seen.kind == SeenEntry::Kind::Directory) || target.back() == L'\\') {
    return {nullptr, "Is a directory"};
  }
  // Replacing a file needs no right to write it, only to write its
  // directory: a read-only file is refused as writing into it would be.
  if (present && (seen.systemBits & FILE_ATTRIBUTE_READONLY) != 0) {
    return {nullptr, systemReason(ERROR_ACCESS_DENIED)};
  }
  return openDocument(target, seen, temporaries_);
}

bool WindowsHost::sameLooked(NameLook& a, NameLook& b) {
  // A device is no file: it is never read, so it is the same as nothing.
  if (devicePath(a.name) || devicePath(b.name)) return false;
  // A first name that leads nowhere needs no look at the second.
  return learnIdentity(a) && learnIdentity(b) && a.entry.volume == b.entry.volume &&
         a.entry.fileNumber == b.entry.fileNumber;
}

std::optional<FileIdentity> WindowsHost::identify(NameLook& look) {
  if (devicePath(look.name) || !learnIdentity(look)) return std::nullopt;
  return FileIdentity{look.entry.volume, look.entry.fileNumber, {}};
}

std::unique_ptr<InputFile> WindowsHost::openInput(const std::string& name) {
  NameLook look = lookAt(name);
  return openLooked(look);
}

Opened<OutputFile> WindowsHost::createFile(const std::string& name) {
  NameLook look = lookAt(name);
  return createLooked(look);
}

namespace {

// Opens the appended file of `name` with `open`, a device (NUL) with
// `openDevice`; never a name left with wildcards, nor a directory.
template <typename Open, typename OpenDevice>
Opened<AppendedFile> openAppendedName(const std::string& name, Open open,
                                      OpenDevice openDevice) {
  if (hasWildcard(name)) return {};
  if (std::optional<std::wstring> device = devicePath(name)) return openDevice(*device);
  std::optional<std::wstring> path = systemPath(name);
  if (!path) return {};
  DWORD attributes = ::GetFileAttributesW(path->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {nullptr, "Is a directory"};
  }
  return open(*path);
}

}  // namespace

Opened<AppendedFile> WindowsHost::appendFile(const std::string& name) {
  return openAppendedName(name, openAppended, openAppended);
}

// A device is no mailbox: what goes there is lost.
Opened<AppendedFile> WindowsHost::appendMailbox(const std::string& name) {
  return openAppendedName(name, openMailboxFile, [](const std::wstring&) {
    return Opened<AppendedFile>{nullptr, {}, true};
  });
}

Opened<ScratchFile> WindowsHost::scratchFile(const std::string& neighbour) {
  std::optional<std::wstring> path = systemPath(neighbour);
  if (!path) return {nullptr, systemReason(ERROR_INVALID_NAME)};
  return openScratchFile(*path, temporaries_);
}

bool WindowsHost::sameFile(const std::string& a, const std::string& b) {
  NameLook lookA = lookAt(a);
  NameLook lookB = lookAt(b);
  return sameLooked(lookA, lookB);
}

bool WindowsHost::directoryExists(const std::string& name) {
  if (devicePath(name)) return false;
  std::optional<std::wstring> path = systemPath(name);
  if (!path) return false;
  DWORD attributes = ::GetFileAttributesW(path->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<FoundFile> WindowsHost::findMatches(const std::string& pattern) {
  auto [directory, last] = splitLast(pattern);
  if (hasWildcard(directory)) return {};
  std::optional<std::wstring> path = systemPath(directory.empty() ? "." : directory);
  if (!path) return {};
  if (path->back() != L'\\') *path += L'\\';
  // Every entry is listed and matched here, as on any other system: the
  // system's own matching would also match the short 8.3 names.
  *path += L'*';
  WIN32_FIND_DATAW found;
  HANDLE search =
      ::FindFirstFileExW(path->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> matching;
  do {
    // Hidden: marked so, or named so (as the temporary files are).
    constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;
    if ((found.dwFileAttributes & kSkipped) != 0 || found.cFileName[0] == L'.') {
      continue;
    }
    std::string name = utf8Text(found.cFileName);
    if (wildcardMatch(last, name)) matching.push_back(std::move(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return groupByUpperCase(std::move(matching));
}

OutputFile& WindowsHost::console() { return *console_; }

OutputFile& WindowsHost::errorConsole() { return *errorConsole_; }

ConsoleTraits WindowsHost::consoleTraits(StandardStream stream) {
  bool console = isConsole(stream);
  return {console, console};
}

NameLook WindowsHost::lookAtStandardOutput() {
  NameLook look{"-", {}, {}, NameLook::Refusal::None, {}};
  uint64_t volume = 0, fileNumber = 0;
  if (!standardOutputFile(volume, fileNumber)) return look;
  // The look is settled: its path is never opened or looked at again.
  look.path = "CONOUT$";
  look.entry.state = SeenEntry::State::Present;
  look.entry.kind = SeenEntry::Kind::Regular;
  look.entry.volume = volume;
  look.entry.fileNumber = fileNumber;
  return look;
}

// The full path, in one case as the file system takes names; a link
// leads elsewhere, unknown here. (Only a run converting several files at
// once asks, which this host does not allow yet: documentsAtOnce.)
std::string WindowsHost::placeOf(NameLook& look) {
  if (!look.path || look.entry.kind == SeenEntry::Kind::Link) return {};
  std::string place = *look.path;
  for (char& c : place) c = upperAscii(c);
  return place;
}

Opened<StreamDocument> WindowsHost::standardOutputDocument() {
  return lendStream(*standardOutput_);
}

std::optional<std::string> WindowsHost::readAnswerLine() {
  return nextAnswerLine(answers_, [](char* buffer, size_t count) {
    return readStandardInput(buffer, static_cast<uint32_t>(count));
  });
}

std::vector<std::string> commandArguments() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> utf8;
  if (arguments == nullptr) return utf8;
  for (int i = 1; i < count; ++i) utf8.push_back(utf8Text(arguments[i]));
  ::LocalFree(arguments);
  return utf8;
}

}  // namespace kestron
