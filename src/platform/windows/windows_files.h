// The Win32 side of the Windows host: input files read with positioned
// ReadFile calls, documents written to a hidden temporary file and renamed
// over their targets (by handle with POSIX semantics, else MoveFileExW),
// the index and mailboxes appended to under LockFileEx, scratch files that
// the system removes with their handle, devices and the console written
// directly. Paths given here are system paths (wide_text.h); what to open
// was decided before (windows_host.h).
#ifndef KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_
#define KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/host.h"

namespace kestron {

// Opens an existing regular file for reading, sharing it with every other
// reader and writer; nullptr for anything else (a directory, a device),
// with why noted in `look` where it is given and something stands there.
std::unique_ptr<InputFile> openRegularInput(const std::wstring& path,
                                            NameLook* look = nullptr);

// Opens a device such as NUL for writing straight into it.
Opened<OutputFile> openDeviceOutput(const std::wstring& device);

// Names the temporary files of one process: ".kestron-HOST-PID-N", where
// HOST is the computer's name with "@windows" behind it (so that a POSIX
// build on the same machine, whose process numbers are others, never
// takes them for its own), PID the process and N a serial number. The
// documents of several jobs may be created at once.
struct TemporaryNames {
  // ".kestron-HOST-PID-".
  std::wstring processTag;
  std::string host;
  uint32_t process = 0;
  std::atomic<uint64_t> serial{0};
  // The directories already cleared of stale temporary files.
  std::mutex sweptLock;
  std::set<std::wstring> swept;
};
// The host part of this computer's temporary names.
std::string temporaryHostOfThisComputer();

// Removes the hidden temporary files in `directory` (a system path ending
// in "\") that processes of this computer which no longer exist left:
// hidden regular files with one link and a name of this program's making.
// Returns how many were removed.
int removeStaleTemporaries(const std::wstring& directory,
                           const TemporaryNames& temporaries);

// A new document for `target`, a regular file or nothing (`replaced` is
// what stands there). The bytes go to a hidden temporary file in the same
// directory, named by `temporaries`, which close puts in place of the
// target when every write succeeded: with the attributes of the file it
// replaces (a new file gets none but "archive"), never hidden because it
// was. Until then (finish included) the file keeps its hidden temporary
// name and attribute. A target another program holds open is retried for
// a short while. The first document of a run in a directory clears it of
// stale temporary files first.
Opened<OutputFile> openDocument(const std::wstring& target, const SeenEntry& replaced,
                                TemporaryNames& temporaries);

// Opens `path` for reading and appending; a missing file is created by
// the first lock, in a directory that must exist.
Opened<AppendedFile> openAppended(const std::wstring& path);

// The same for a mailbox: its lock waited for a bounded time (lockBusy
// when another program held it all along), its note the hidden file
// ".NAME.kestron-append" beside it. Only a disk file or nothing is a
// mailbox: a device is refused as not regular.
Opened<AppendedFile> openMailboxFile(const std::wstring& path);

// A scratch file in the directory of `neighbour`, hidden while it is open and
// removed by the system when its handle closes.
Opened<ScratchFile> openScratchFile(const std::wstring& neighbour,
                                    TemporaryNames& temporaries);

// Standard output as it is at each write; closing it completes nothing.
std::unique_ptr<OutputFile> standardOutputSink();

// True when the standard handle of `stream` is a console (a console
// window, or the console a terminal program gives), not a file, a pipe or
// a device.
bool isConsole(StandardStream stream);

// The console on the standard handle of `stream` as it is at each write:
// text in UTF-8, which a console receives in UTF-16 through WriteConsoleW,
// so that it shows right whatever the console's code page; a file, a pipe
// or a device receives the bytes as they are. Closing it completes
// nothing.
std::unique_ptr<OutputFile> consoleSink(StandardStream stream);

// The identity of the regular file standard output leads to (a shell's
// ">"); false where it leads to no such file.
bool standardOutputFile(uint64_t& volume, uint64_t& fileNumber);

// Reads at most `count` bytes from standard input; 0 at the end of input
// (a closed pipe included), -1 on error.
int64_t readStandardInput(char* buffer, uint32_t count);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_
