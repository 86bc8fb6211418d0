// The POSIX side of the disk host: input files read with pread, output
// files and the console written with write(2), each call retried after a
// signal, a short transfer or a descriptor that is not ready, so callers
// see whole reads and whole writes. Names given here are final paths; the
// case-insensitive lookup happens before (name_lookup.h).
#ifndef KESTRON_PLATFORM_POSIX_FILES_H_
#define KESTRON_PLATFORM_POSIX_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace kestron {

// Reads up to `count` bytes at `offset`, as many as the file holds there;
// returns the number read. An error after some bytes returns those bytes;
// an error before the first one returns InputFile::kReadError.
int64_t readFullyAt(int fd, int64_t offset, uint8_t* buffer, int64_t count);

// Writes every byte of `bytes`; false when the system refused one.
bool writeAll(int fd, std::string_view bytes);

// One read(2) of at most `count` bytes; 0 at the end of input, -1 on error.
int64_t readSome(int fd, char* buffer, size_t count);

// Opens an existing regular file for reading without ever blocking (a FIFO
// or a device is refused, not waited for) and takes its size.
std::unique_ptr<InputFile> openRegularInput(const std::string& path);

// Creates `path` or replaces its content.
std::unique_ptr<OutputFile> openReplacedFile(const std::string& path);

// Opens `path` for writing at its end, creating it empty when missing; a
// `keepBytes` from 0 to below its size first cuts the file to that length.
std::unique_ptr<OutputFile> openAppendedFile(const std::string& path,
                                             int64_t keepBytes);

// Standard output; closing it completes nothing and leaves fd 1 open.
std::unique_ptr<OutputFile> standardOutputSink();

}  // namespace kestron

#endif  // KESTRON_PLATFORM_POSIX_FILES_H_
