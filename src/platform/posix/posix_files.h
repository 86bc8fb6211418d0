// The POSIX side of the disk host: input files read with pread, documents
// written as temporary files and renamed into place, stale temporary files
// removed, the console written with write(2) (appended files are in
// appended_files.h). Every call is retried
// after a signal, a short transfer or a descriptor that is not ready, so
// callers see whole reads and whole writes. Names given here are final
// paths; the case-insensitive lookup happens before (name_lookup.h).
#ifndef KESTRON_PLATFORM_POSIX_FILES_H_
#define KESTRON_PLATFORM_POSIX_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/posix/name_lookup.h"
#include "platform/temporary_names.h"

namespace kestron {

// The system's words for an errno value ("No space left on device").
std::string systemReason(int error);

// The stat of `path` into `info` (links followed), taken from what the
// name lookup learned of it where that tells it; false, with errno set,
// where there is no file.
bool statResolved(const std::string& path, const NameLookup::Entry& entry,
                  struct stat& info);

// Reads up to `count` bytes at `offset`, as many as the file holds there;
// returns the number read. An error after some bytes returns those bytes;
// an error before the first one returns InputFile::kReadError.
int64_t readFullyAt(int fd, int64_t offset, uint8_t* buffer, int64_t count);

// Writes every byte of `bytes`; false when the system refused one.
bool writeAll(int fd, std::string_view bytes);

// One read(2) of at most `count` bytes; 0 at the end of input, -1 on error.
int64_t readSome(int fd, char* buffer, size_t count);

// Reads up to `count` bytes from the start of the regular file `path`
// (looked at as openRegularInput does); the number read, 0 where there is
// no regular file or it cannot be read.
int64_t readFileStart(const std::string& path, const NameLookup::Entry& entry,
                      uint8_t* buffer, int64_t count);

// What openRegularInput leaves in `failure` for a file that is neither a
// regular file nor a directory (a device, a FIFO, a socket).
inline constexpr int kNotRegularFile = -1;

// Opens an existing regular file for reading without ever blocking (a FIFO
// or a device is refused, not waited for, and never opened) and takes its
// size. `entry` is what the name lookup learned of `path`: a regular file
// it saw or its listing gave, or a name it found missing, needs no further
// look before the open (the open itself is then looked at). `opened`, if
// given, receives that look; `failure`, if given, why there is no file:
// 0 where nothing stands at `path`, else an errno value (EISDIR for a
// directory) or kNotRegularFile.
std::unique_ptr<InputFile> openRegularInput(const std::string& path,
                                            const NameLookup::Entry& entry = {},
                                            struct stat* opened = nullptr,
                                            int* failure = nullptr);

// A new document for `path`. When `path` is, or through symbolic links
// leads to, a regular file or nothing, the bytes go to a temporary file in
// that file's directory, which close renames over it when every write
// succeeded (the new file takes the old one's owner, where allowed, and
// permission bits) and which is removed otherwise; `names` learns of the
// file once it stands there. Anything else (a device such as /dev/null, a
// FIFO) is written directly: there is no file to replace. `entry` is what
// the name lookup learned of `path`.
//
// The temporary file has no name while it is written (O_TMPFILE), so that
// nothing is left of it whatever ends the process; close links it under
// the target's name where none stands yet, else under a hidden name that
// it renames over the target (a link cannot replace a name). Where the
// file system cannot make unnamed files, it is written under the hidden
// name from the start. Hidden names are
// ".kestron-HOST-PID-N": the host, the process and a serial number. The
// first document a run writes into a directory removes the hidden files
// left there by processes of this host that no longer exist (a kill that
// cannot be caught, a power failure), and nothing else.
struct TemporaryNames {
  // Starts the names of one process's temporary files: ".kestron-HOST-PID-".
  std::string processTag;
  // This host's part of the names, and this process.
  std::string host;
  int64_t process = 0;
  // Numbers the temporary names of one run.
  uint64_t serial = 0;
  // The directories already cleared of stale temporary files.
  std::set<std::string> swept;
  // Documents may be written as unnamed files.
  bool unnamedFiles = false;
  // The directories (as openDocument names them: "" or ending in "/")
  // where the run has made an unnamed file, and swept already.
  std::set<std::string> unnamedDirectories;
};
// The names of this process's temporary files.
TemporaryNames temporaryNamesOfThisProcess();

// Removes the hidden temporary files in `directory` ("" is the current
// one, else ending in "/") that processes of this host which no longer
// exist left: regular files of this user with one link and a name of
// this program's making. Returns how many were removed.
int removeStaleTemporaries(const std::string& directory,
                           const TemporaryNames& temporaries);
//
// `onWorker`: called on a worker of a run converting several files at
// once, for a target in one of temporaries.unnamedDirectories, while the
// run's thread goes on: it then changes nothing that `names` and
// `temporaries` keep, and an unnamed file that cannot be made refuses the
// document with the system's words, as a hidden name made in its place
// would be refused by the same system (no space, no files left, no right
// to write the directory any more).
Opened<OutputFile> openDocument(const std::string& path, const NameLookup::Entry& entry,
                                NameLookup& names, TemporaryNames& temporaries,
                                bool onWorker = false);
// The directory openDocument writes the document of `path` into, when
// `path` is its own target (not a symbolic link).
std::string documentDirectory(const std::string& path);

// Where `path` leads through symbolic links: the file that a write through
// it would create or replace (also for a link to a file not there yet).
std::string followLinks(std::string path);

// The processors this process may run on (its affinity mask), or all the
// system has where the mask cannot be read.
int usableProcessors();

// Standard output; closing it completes nothing and leaves fd 1 open.
std::unique_ptr<OutputFile> standardOutputSink();
// Standard error, in the same way.
std::unique_ptr<OutputFile> standardErrorSink();

}  // namespace kestron

#endif  // KESTRON_PLATFORM_POSIX_FILES_H_
