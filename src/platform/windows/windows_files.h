// The Win32 side of the Windows host: input files read with positioned
// ReadFile calls, documents written to a hidden temporary file and renamed
// over their targets (by handle with POSIX semantics, else MoveFileExW),
// the index appended to under LockFileEx, devices and the console written
// directly. Paths given here are system paths (wide_text.h); what to open
// was decided before (windows_host.h).
#ifndef KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_
#define KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

namespace kestron {

// Opens an existing regular file for reading, sharing it with every other
// reader and writer; nullptr for anything else (a directory, a device).
std::unique_ptr<InputFile> openRegularInput(const std::wstring& path);

// Opens a device such as NUL for writing straight into it.
Opened<OutputFile> openDeviceOutput(const std::wstring& device);

// Names the temporary files of one process: the tag, then a serial number.
struct TemporaryNames {
  std::wstring processTag;
  uint64_t serial = 0;
};

// A new document for `target`, a regular file or nothing (`replaced` is
// what stands there). The bytes go to a hidden temporary file in the same
// directory, named by `temporaries`, which close puts in place of the
// target when every write succeeded: with the attributes of the file it
// replaces (a new file gets none but "archive"), never hidden because it
// was. A target another program holds open is retried for a short while.
Opened<OutputFile> openDocument(const std::wstring& target, const SeenEntry& replaced,
                                TemporaryNames& temporaries);

// Opens `path` for reading and appending, creating it empty when missing.
Opened<AppendedFile> openAppended(const std::wstring& path);

// Standard output as it is at each write; closing it completes nothing.
std::unique_ptr<OutputFile> standardOutputSink();
// Standard error, in the same way.
std::unique_ptr<OutputFile> standardErrorSink();

// The identity of the regular file standard output leads to (a shell's
// ">"); false where it leads to no such file.
bool standardOutputFile(uint64_t& volume, uint64_t& fileNumber);

// Reads at most `count` bytes from standard input; 0 at the end of input
// (a closed pipe included), -1 on error.
int64_t readStandardInput(char* buffer, uint32_t count);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_WINDOWS_FILES_H_
