#include "platform/windows/windows_files.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/temporary_names.h"
#include "platform/windows/console_interrupt.h"
#include "platform/windows/system_reason.h"
#include "platform/windows/wide_text.h"

namespace kestron {
namespace {

// The largest transfer asked of one call.
constexpr int64_t kMaxTransfer = 1 << 30;
// A console or a device is written in smaller pieces (older consoles
// refuse large writes).
constexpr size_t kConsoleTransfer = 32 * 1024;
// A target another program holds (an indexer, a virus scanner) is tried
// again this often, this many milliseconds apart: about two seconds.
constexpr int kReplaceAttempts = 40;
constexpr DWORD kReplacePause = 50;
// Temporary names tried before giving up, should others be in the way.
constexpr int kTemporaryAttempts = 100;
// The index is locked at this byte, far past any end it will reach, so
// that the lock keeps other runs waiting but no reader of the index out.
constexpr uint64_t kLockOffset = 0x7FFF'FFFF'FFFF'0000ull;
// FileRenameInfoEx (Windows 10 1607 on), which older headers leave out.
constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
// Attributes a document takes over from the file it replaces.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

OVERLAPPED at(uint64_t offset) {
  OVERLAPPED position{};
  position.Offset = static_cast<DWORD>(offset);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Reads up to `count` bytes at `offset`; the number read, InputFile::kReadError
// when the first byte could not be read.
int64_t readFullyAt(HANDLE file, int64_t offset, uint8_t* buffer, int64_t count,
                    DWORD& error) {
  int64_t done = 0;
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
    OVERLAPPED position = at(static_cast<uint64_t>(offset + done));
    DWORD n = 0;
    if (!::ReadFile(file, buffer + done, chunk, &n, &position)) {
      DWORD failure = ::GetLastError();
      if (failure == ERROR_HANDLE_EOF) break;
      if (done == 0) {
        error = failure;
        return InputFile::kReadError;
      }
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Writes every byte at the file pointer (or, with `toEnd`, at the end of
// the file as it is at each write); false with `error` set otherwise.
bool writeAll(HANDLE file, std::string_view bytes, size_t largest, bool toEnd,
              DWORD& error) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), largest));
    DWORD n = 0;
    OVERLAPPED end = at(~0ull);
    if (!::WriteFile(file, bytes.data(), chunk, &n, toEnd ? &end : nullptr)) {
      error = ::GetLastError();
      return false;
    }
    if (n == 0) {
      error = ERROR_DISK_FULL;
      return false;
    }
    bytes.remove_prefix(n);
  }
  return true;
}

int64_t sizeOf(HANDLE file) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file, &size)) return InputFile::kReadError;
  return size.QuadPart;
}

bool isDisk(HANDLE file) { return ::GetFileType(file) == FILE_TYPE_DISK; }

class WindowsInput : public InputFile {
 public:
  WindowsInput(HANDLE file, int64_t size) : file_(file), size_(size) {}
  ~WindowsInput() override { ::CloseHandle(file_); }
  WindowsInput(const WindowsInput&) = delete;
  WindowsInput& operator=(const WindowsInput&) = delete;

  int64_t size() const override { return size_; }
  // Reads stop at the size taken at open, even when the file has grown.
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || offset >= size_) return 0;
    DWORD error = 0;
    int64_t n =
        readFullyAt(file_, offset, buffer, std::min(count, size_ - offset), error);
    if (n == kReadError && reason_.empty()) reason_ = systemReason(error);
    return n;
  }
  int64_t currentSize() override {
    int64_t size = sizeOf(file_);
    if (size == kReadError && reason_.empty()) reason_ = systemReason(::GetLastError());
    return size;
  }
  std::string failureReason() const override { return reason_; }

 private:
  HANDLE file_;
  int64_t size_;
  std::string reason_;
};

// Writes straight into a handle: a device, or a standard handle as it is
// at each write (`standard`, STD_OUTPUT_HANDLE or STD_ERROR_HANDLE).
class DirectOutput : public OutputFile {
 public:
  explicit DirectOutput(HANDLE file) : file_(file) {}
  explicit DirectOutput(DWORD standard) : standard_(standard), console_(true) {}
  ~DirectOutput() override { DirectOutput::close(); }
  DirectOutput(const DirectOutput&) = delete;
  DirectOutput& operator=(const DirectOutput&) = delete;

  bool write(std::string_view bytes) override {
    HANDLE file = console_ ? ::GetStdHandle(standard_) : file_;
    DWORD error = ERROR_INVALID_HANDLE;
    if (file == INVALID_HANDLE_VALUE || file == nullptr ||
        !writeAll(file, bytes, kConsoleTransfer, false, error)) {
      if (reason_.empty()) reason_ = systemReason(error);
      return false;
    }
    return true;
  }
  bool close() override {
    if (!console_ && file_ != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
    }
    return reason_.empty();
  }
  void discard() override { close(); }
  std::string failureReason() const override { return reason_; }

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  DWORD standard_ = 0;
  bool console_ = false;
  std::string reason_;
};

// Whether a replace that failed with `error` may succeed a moment later:
// another program has the target (or the temporary file) open.
bool worthRetrying(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// Whether a rename by handle failed because the system or the file system
// does not know the way asked for (before Windows 10, FAT, some shares).
bool unknownWay(DWORD error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// The open file `file` renamed over `target` with POSIX semantics: the old
// file goes even while other programs hold it open (as long as they let it
// be deleted), as a rename does on Linux; 0 or the error.
DWORD renameOpenFile(HANDLE file, const std::wstring& target) {
  // FILE_RENAME_INFO with its flags, spelled out: older headers have only
  // the flag byte in front.
  struct RenameRequest {
    DWORD flags;
    HANDLE rootDirectory;
    DWORD nameBytes;
    wchar_t name[1];
  };
  std::vector<unsigned char> buffer(sizeof(RenameRequest) +
                                    target.size() * sizeof(wchar_t));
  auto* request = reinterpret_cast<RenameRequest*>(buffer.data());
  request->flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  request->rootDirectory = nullptr;
  request->nameBytes = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), request->name);
  if (::SetFileInformationByHandle(file, kRenameInfoEx, request,
                                   static_cast<DWORD>(buffer.size()))) {
    return 0;
  }
  return ::GetLastError();
}

// Puts the temporary file `file` (named `temporary`) in place of `target`,
// and closes it; 0 or the error. A rename by handle first; where the
// system has none, the file is closed and renamed by name (MoveFileExW).
// Either is tried again for a while when another program is in the way.
// (ReplaceFileW would keep more of the old file, its access rights and
// creation time, but where it fails it can leave a copy of the old file
// under a name of its own.)
DWORD replace(HANDLE file, const std::wstring& temporary, const std::wstring& target) {
  DWORD error = 0;
  bool byHandle = true;
  for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(kReplacePause);
    if (byHandle) {
      error = renameOpenFile(file, target);
      if (error == 0) break;
      if (!unknownWay(error)) {
        if (worthRetrying(error)) continue;
        break;
      }
      byHandle = false;
      ::CloseHandle(file);
      file = INVALID_HANDLE_VALUE;
    }
    if (::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return 0;
    }
    error = ::GetLastError();
    if (!worthRetrying(error)) return error;
  }
  if (file != INVALID_HANDLE_VALUE && !::CloseHandle(file) && error == 0) {
    error = ::GetLastError();
  }
  return error;
}

// A document under a temporary name, put in place of its target when
// closed complete. The temporary file exists only while the interrupt slot
// names it (console_interrupt.h).
class ReplacingFile : public OutputFile {
 public:
  ReplacingFile(HANDLE file, std::wstring temporary, std::wstring target,
                DWORD attributes)
      : file_(file),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        attributes_(attributes) {}
  ~ReplacingFile() override { ReplacingFile::discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool write(std::string_view bytes) override {
    // Behind a failure nothing is stored any more: the file is given up.
    if (done_ || !reason_.empty()) return false;
    DWORD error = 0;
    if (!writeAll(file_, bytes, kMaxTransfer, false, error)) {
      fail(error);
      return false;
    }
    return true;
  }

  // Nothing is held back in the system's buffers that a later close could
  // still fail to store; the file keeps its hidden name until close.
  bool finish() override { return reason_.empty(); }

  bool close() override {
    if (done_) return committed_;
    done_ = true;
    // The attributes the document is to have, set while it is still ours:
    // the hidden one it was made with does not go along.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes_;
    if (reason_.empty() &&
        !::SetFileInformationByHandle(file_, FileBasicInfo, &basic, sizeof basic)) {
      fail(::GetLastError());
    }
    if (!reason_.empty()) {
      ::CloseHandle(file_);
    } else if (DWORD error = replace(file_, temporary_, target_)) {
      fail(error);
    }
    committed_ = reason_.empty();
    if (!committed_) ::DeleteFileW(temporary_.c_str());
    forgetTemporary();
    return committed_;
  }

  void discard() override {
    if (done_) return;
    done_ = true;
    ::CloseHandle(file_);
    ::DeleteFileW(temporary_.c_str());
    forgetTemporary();
  }

  std::string failureReason() const override { return reason_; }

 private:
  void fail(DWORD error) {
    if (reason_.empty()) reason_ = systemReason(error);
  }
  HANDLE file_;
  std::wstring temporary_;
  std::wstring target_;
  DWORD attributes_;
  bool done_ = false;
  bool committed_ = false;
  std::string reason_;
};

// The file's handle, or the path under which the first lock creates it.
class WindowsAppended : public AppendedFile {
 public:
  WindowsAppended(HANDLE file, std::wstring path)
      : file_(file),
        path_(std::move(path)),
        disk_(file == INVALID_HANDLE_VALUE || isDisk(file)) {}
  ~WindowsAppended() override { WindowsAppended::close(); }
  WindowsAppended(const WindowsAppended&) = delete;
  WindowsAppended& operator=(const WindowsAppended&) = delete;

  // A device (NUL) has no end to keep together with an append.
  bool lock() override {
    if (!created()) return false;
    if (!disk_) return true;
    OVERLAPPED position = at(kLockOffset);
    if (!::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &position)) {
      DWORD error = ::GetLastError();
      // A file system without locks has nobody to keep out.
      if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
      return fail(error);
    }
    locked_ = true;
    return true;
  }
  void unlock() override {
    if (!locked_) return;
    OVERLAPPED position = at(kLockOffset);
    ::UnlockFileEx(file_, 0, 1, 0, &position);
    locked_ = false;
  }

  int64_t size() override {
    if (!disk_ || file_ == INVALID_HANDLE_VALUE) return 0;
    int64_t size = sizeOf(file_);
    if (size < 0) fail(::GetLastError());
    return size;
  }

  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0 || !disk_ || file_ == INVALID_HANDLE_VALUE) return 0;
    DWORD error = 0;
    int64_t n = readFullyAt(file_, offset, buffer, count, error);
    if (n == InputFile::kReadError) fail(error);
    return n;
  }

  bool truncate(int64_t length) override {
    int64_t now = size();
    if (now < 0) return false;
    if (length < 0 || length >= now) return true;  // cuts, never extends
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return ::SetFileInformationByHandle(file_, FileEndOfFileInfo, &end, sizeof end) ||
           fail(::GetLastError());
  }

  // Written at the end as it is at the write, as another program may have
  // appended since the last look.
  bool append(std::string_view bytes) override {
    if (!created()) return false;
    DWORD error = 0;
    return writeAll(file_, bytes, kMaxTransfer, disk_, error) || fail(error);
  }

  bool close() override {
    if (file_ == INVALID_HANDLE_VALUE) return true;
    unlock();
    bool closed = ::CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return closed || fail(::GetLastError());
  }

  std::string failureReason() const override { return reason_; }

 protected:
  bool fail(DWORD error) {
    reason_ = systemReason(error);
    return false;
  }
  // Creates the file where it is still missing.
  bool created() {
    if (file_ != INVALID_HANDLE_VALUE) return true;
    file_ = ::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE || fail(::GetLastError());
  }

  HANDLE file_;
  std::wstring path_;
  bool disk_;
  bool locked_ = false;
  std::string reason_;
};

// How long a mailbox's lock is waited for, and the waits between tries.
constexpr DWORD kMailboxPatience = 30000;
constexpr DWORD kFirstLockPause = 5;
constexpr DWORD kLongestLockPause = 250;

// A mailbox: the programs that write mailboxes on Windows take no lock
// files, so its lock is the file's own (LockFileEx, as for the index),
// waited for a bounded time; its note is a hidden file beside it.
class WindowsMailbox : public WindowsAppended {
 public:
  WindowsMailbox(HANDLE file, std::wstring path)
      : WindowsAppended(file, std::move(path)), notePath_(notePathOf(path_)) {}

  bool lock() override {
    busy_ = false;
    if (!created()) return false;
    DWORD waited = 0;
    DWORD pause = kFirstLockPause;
    for (;;) {
      OVERLAPPED position = at(kLockOffset);
      if (::LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                       0, &position)) {
        locked_ = true;
        return true;
      }
      DWORD error = ::GetLastError();
      if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
      if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return fail(error);
      if (waited >= kMailboxPatience) {
        busy_ = true;
        reason_.clear();
        return false;
      }
      ::Sleep(pause);
      waited += pause;
      pause = std::min(pause * 2, kLongestLockPause);
    }
  }
  bool lockBusy() const override { return busy_; }

  bool readNote(std::string& text) override {
    text.clear();
    HANDLE note = ::CreateFileW(notePath_.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (note == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
             error == ERROR_ACCESS_DENIED || fail(error);
    }
    char buffer[4096];
    DWORD error = 0;
    int64_t n =
        readFullyAt(note, 0, reinterpret_cast<uint8_t*>(buffer), sizeof buffer, error);
    ::CloseHandle(note);
    if (n < 0) return fail(error);
    text.assign(buffer, static_cast<size_t>(n));
    return true;
  }

  bool writeNote(std::string_view text) override {
    HANDLE note = ::CreateFileW(notePath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (note == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      // A directory that may not be written keeps no note.
      return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT || fail(error);
    }
    DWORD error = 0;
    bool written = writeAll(note, text, kMaxTransfer, false, error) &&
                   (::SetEndOfFile(note) || (error = ::GetLastError(), false)) &&
                   (::FlushFileBuffers(note) || (error = ::GetLastError(), false));
    ::CloseHandle(note);
    if (written) return true;
    // No record follows a note that was not written: none is left.
    ::DeleteFileW(notePath_.c_str());
    return fail(error);
  }

  bool removeNote() override {
    if (::DeleteFileW(notePath_.c_str())) return true;
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || fail(error);
  }

 private:
  static std::wstring notePathOf(const std::wstring& path) {
    size_t cut = path.rfind(L'\\');
    size_t base = cut == std::wstring::npos ? 0 : cut + 1;
    return path.substr(0, base) + L"." + path.substr(base) + L".kestron-append";
  }

  std::wstring notePath_;
  bool busy_ = false;
};

class WindowsScratch : public ScratchFile {
 public:
  explicit WindowsScratch(HANDLE file) : file_(file) {}
  ~WindowsScratch() override { ::CloseHandle(file_); }
  WindowsScratch(const WindowsScratch&) = delete;
  WindowsScratch& operator=(const WindowsScratch&) = delete;

  bool write(std::string_view bytes) override {
    if (!reason_.empty()) return false;
    DWORD error = 0;
    if (writeAll(file_, bytes, kMaxTransfer, true, error)) return true;
    reason_ = systemReason(error);
    return false;
  }
  int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) override {
    if (offset < 0 || count <= 0) return 0;
    DWORD error = 0;
    int64_t n = readFullyAt(file_, offset, buffer, count, error);
    if (n == InputFile::kReadError && reason_.empty()) reason_ = systemReason(error);
    return n;
  }
  std::string failureReason() const override { return reason_; }

 private:
  HANDLE file_;
  std::string reason_;
};

void refuse(NameLook& look, NameLook::Refusal refused, std::string reason) {
  look.refused = refused;
  look.refusal = std::move(reason);
}

// Whether the process numbered `process` has ended: no process has the
// number, or the one that has it has ended while others still hold it. A
// number taken again by a new process counts as running (the file stays).
bool processEnded(uint32_t process) {
  HANDLE handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  bool ended = ::GetExitCodeProcess(handle, &status) && status != STILL_ACTIVE;
  ::CloseHandle(handle);
  return ended;
}

// Removes `path` when it is a hidden regular file with one link, looked at
// through the handle that removes it, so that nothing put there meanwhile
// goes instead.
bool removeIfOwnTemporary(const std::wstring& path) {
  HANDLE file =
      ::CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  constexpr DWORD kNotRegular =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  bool removed = false;
  if (isDisk(file) && ::GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & kNotRegular) == 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0 && info.nNumberOfLinks == 1) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    removed = ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                           sizeof disposition);
  }
  ::CloseHandle(file);
  return removed;
}

// The directory part of a system path with its "\".
std::wstring directoryOf(const std::wstring& path) {
  size_t cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

}  // namespace

std::unique_ptr<InputFile> openRegularInput(const std::wstring& path, NameLook* look) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (look != nullptr && error != ERROR_FILE_NOT_FOUND &&
        error != ERROR_PATH_NOT_FOUND) {
      refuse(*look, NameLook::Refusal::System, systemReason(error));
    }
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool disk = isDisk(file);
  bool known = disk && ::GetFileInformationByHandle(file, &info);
  DWORD error = known ? 0 : ::GetLastError();
  if (!known || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(file);
    if (look == nullptr) return nullptr;
    if (!disk) {
      refuse(*look, NameLook::Refusal::NotRegular, {});
    } else {
      refuse(*look, NameLook::Refusal::System,
             known ? std::string("Is a directory") : systemReason(error));
    }
    return nullptr;
  }
  int64_t size =
      static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  return std::make_unique<WindowsInput>(file, size);
}

Opened<OutputFile> openDeviceOutput(const std::wstring& device) {
  HANDLE file =
      ::CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {nullptr, systemReason(::GetLastError())};
  return {std::make_unique<DirectOutput>(file), {}};
}

Opened<OutputFile> openDocument(const std::wstring& target, const SeenEntry& replaced,
                                TemporaryNames& temporaries) {
  bool replaces = replaced.state == SeenEntry::State::Present;
  DWORD attributes =
      FILE_ATTRIBUTE_ARCHIVE | (replaces ? replaced.systemBits & kKeptAttributes : 0);
  std::wstring directory = directoryOf(target);
  bool unswept = false;
  {
    std::lock_guard<std::mutex> guard(temporaries.sweptLock);
    unswept = temporaries.swept.insert(directory).second;
  }
  if (unswept) removeStaleTemporaries(directory, temporaries);
  std::wstring prefix = directory + temporaries.processTag;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::wstring temporary = prefix + std::to_wstring(temporaries.serial++);
    // Named for the interrupt handler before it exists, so that no moment
    // passes with a file on disk the handler does not know of.
    if (!rememberTemporary(temporary)) {
      return {nullptr, systemReason(ERROR_FILENAME_EXCED_RANGE)};
    }
    // Hidden, so that no search of a later file picks it up; removable
    // while open, so that the interrupt handler can take it away.
    HANDLE file =
        ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      DWORD error = ::GetLastError();
      forgetTemporary();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return {nullptr, systemReason(error)};
    }
    return {std::make_unique<ReplacingFile>(file, temporary, target, attributes), {}};
  }
  return {nullptr, systemReason(ERROR_FILE_EXISTS)};
}

std::string temporaryHostOfThisComputer() {
  wchar_t name[256] = {};
  DWORD length = static_cast<DWORD>(std::size(name));
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &length)) {
    length = static_cast<DWORD>(std::size(name));
    if (!::GetComputerNameW(name, &length)) length = 0;
  }
  return temporaryHostPart(utf8Text(std::wstring_view(name, length))) + "@windows";
}

int removeStaleTemporaries(const std::wstring& directory,
                           const TemporaryNames& temporaries) {
  std::wstring pattern =
      directory + std::wstring(kTemporaryPrefix.begin(), kTemporaryPrefix.end()) + L"*";
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    constexpr DWORD kSkipped = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    if ((found.dwFileAttributes & kSkipped) != 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) == 0) {
      continue;
    }
    std::optional<TemporaryMaker> maker = temporaryMaker(utf8Text(found.cFileName));
    // Only a process of this computer can be asked whether it still runs.
    if (!maker || maker->host != temporaries.host ||
        maker->process == temporaries.process || maker->process <= 0 ||
        maker->process > std::numeric_limits<uint32_t>::max() ||
        !processEnded(static_cast<uint32_t>(maker->process))) {
      continue;
    }
    if (removeIfOwnTemporary(directory + found.cFileName)) ++removed;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return removed;
}

namespace {

// Opens an existing file for appending; INVALID_HANDLE_VALUE where it is
// missing in a directory that exists (the first lock then creates it),
// else the error in `error`.
HANDLE openExisting(const std::wstring& path, DWORD& error) {
  error = 0;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) return file;
  error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) {
    std::wstring directory = directoryOf(path);
    DWORD attributes = ::GetFileAttributesW(directory.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      error = 0;
    } else {
      error = ERROR_PATH_NOT_FOUND;
    }
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

Opened<AppendedFile> openAppended(const std::wstring& path) {
  DWORD error = 0;
  HANDLE file = openExisting(path, error);
  if (error != 0) return {nullptr, systemReason(error)};
  return {std::make_unique<WindowsAppended>(file, path), {}};
}

Opened<AppendedFile> openMailboxFile(const std::wstring& path) {
  DWORD error = 0;
  HANDLE file = openExisting(path, error);
  if (error != 0) return {nullptr, systemReason(error)};
  if (file != INVALID_HANDLE_VALUE && !isDisk(file)) {
    ::CloseHandle(file);
    return {nullptr, {}, true};
  }
  return {std::make_unique<WindowsMailbox>(file, path), {}};
}

Opened<ScratchFile> openScratchFile(const std::wstring& neighbour,
                                    TemporaryNames& temporaries) {
  std::wstring prefix = directoryOf(neighbour) + temporaries.processTag;
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::wstring name = prefix + std::to_wstring(temporaries.serial++);
    // Gone with its handle, which the system closes however the process
    // ends; hidden, so that no search picks it up meanwhile.
    HANDLE file = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
        nullptr);
    if (file != INVALID_HANDLE_VALUE) return {std::make_unique<WindowsScratch>(file), {}};
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return {nullptr, systemReason(error)};
    }
  }
  return {nullptr, systemReason(ERROR_FILE_EXISTS)};
}

std::unique_ptr<OutputFile> standardOutputSink() {
  return std::make_unique<DirectOutput>(STD_OUTPUT_HANDLE);
}

namespace {

DWORD standardHandle(StandardStream stream) {
  return stream == StandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool isConsoleHandle(HANDLE file) {
  DWORD mode = 0;
  return file != INVALID_HANDLE_VALUE && file != nullptr &&
         ::GetConsoleMode(file, &mode) != 0;
}

// UTF-16 characters handed to one WriteConsoleW (older consoles refuse
// large writes).
constexpr size_t kConsoleCharacters = 8 * 1024;

// The console text of one standard handle. A character whose bytes come in
// two writes is held back until it is whole.
class ConsoleOutput : public OutputFile {
 public:
  explicit ConsoleOutput(DWORD standard) : standard_(standard) {}
  ~ConsoleOutput() override { ConsoleOutput::close(); }
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  bool write(std::string_view bytes) override {
    HANDLE file = ::GetStdHandle(standard_);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
      return fail(ERROR_INVALID_HANDLE);
    }
    if (!isConsoleHandle(file)) {
      std::string waiting = std::move(held_);
      held_.clear();
      DWORD error = 0;
      if (!writeAll(file, waiting, kConsoleTransfer, false, error) ||
          !writeAll(file, bytes, kConsoleTransfer, false, error)) {
        return fail(error);
      }
      return true;
    }
    held_.append(bytes);
    size_t whole = completeUtf8Length(held_);
    bool ok = writeText(file, std::string_view(held_).substr(0, whole));
    held_.erase(0, whole);
    return ok;
  }
  // What is held back of a character that never came whole shows as one
  // replacement character.
  bool close() override {
    if (!held_.empty()) {
      HANDLE file = ::GetStdHandle(standard_);
      std::string waiting = std::move(held_);
      held_.clear();
      if (isConsoleHandle(file)) writeText(file, waiting);
    }
    return reason_.empty();
  }
  void discard() override { close(); }
  std::string failureReason() const override { return reason_; }

 private:
  bool writeText(HANDLE console, std::string_view utf8) {
    std::wstring wide = wideText(utf8);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      size_t chunk = std::min(rest.size(), kConsoleCharacters);
      // A surrogate pair stays together.
      if (chunk < rest.size() && IS_HIGH_SURROGATE(rest[chunk - 1])) --chunk;
      DWORD written = 0;
      if (!::WriteConsoleW(console, rest.data(), static_cast<DWORD>(chunk), &written,
                           nullptr)) {
        return fail(::GetLastError());
      }
      if (written == 0) return fail(ERROR_WRITE_FAULT);
      rest.remove_prefix(written);
    }
    return true;
  }
  bool fail(DWORD error) {
    if (reason_.empty()) reason_ = systemReason(error);
    return false;
  }

  DWORD standard_;
  std::string held_;
  std::string reason_;
};

}  // namespace

bool isConsole(StandardStream stream) {
  return isConsoleHandle(::GetStdHandle(standardHandle(stream)));
}

std::unique_ptr<OutputFile> consoleSink(StandardStream stream) {
  return std::make_unique<ConsoleOutput>(standardHandle(stream));
}

bool standardOutputFile(uint64_t& volume, uint64_t& fileNumber) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION info;
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !isDisk(output) ||
      !::GetFileInformationByHandle(output, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  volume = info.dwVolumeSerialNumber;
  fileNumber = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

int64_t readStandardInput(char* buffer, uint32_t count) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE || input == nullptr) return 0;
  DWORD n = 0;
  if (!::ReadFile(input, buffer, count, &n, nullptr)) {
    DWORD error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return n;
}

}  // namespace kestron
