// The host system as the converter sees it: files read with positioned reads,
// files created or appended to, a directory search, the console and the one
// answer line read from standard input. The conversion run talks to nothing
// else, so the whole run can work on the real disk (DiskHost) or on a
// virtual one held in memory (MemoryHost) for tests and fuzzers.
#ifndef KESTRON_PLATFORM_HOST_H_
#define KESTRON_PLATFORM_HOST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// An input file opened for reading only. Reads are positioned: they never
// move a shared file pointer, and a read past the end delivers fewer bytes.
class InputFile {
 public:
  // What readAt returns when the system could not deliver the first byte
  // asked for. It is never the end of the file: there readAt returns 0.
  static constexpr int64_t kReadError = -1;

  virtual ~InputFile() = default;
  // Length in bytes, taken when the file was opened.
  virtual int64_t size() const = 0;
  // Reads up to `count` bytes at `offset` into `buffer`; returns the number
  // of bytes read: all of them, fewer at the end of the file, 0 at or past
  // the end (and for a negative offset or count), or kReadError. A read
  // that fails after some bytes returns those bytes, as a short read; the
  // read that continues behind them then reports the error, so a caller
  // that needs the rest always learns of it.
  virtual int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) = 0;
};

// A byte sink: a created file, an appended file or the console. Writes are
// expected to be few and large (TextWriter buffers); a failed write is
// remembered by the caller, not retried.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(std::string_view bytes) = 0;
  // Completes all writes; returns false when any of them failed.
  virtual bool close() = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Opens an existing regular file for reading; never creates one.
  // Returns nullptr when there is no such file.
  virtual std::unique_ptr<InputFile> openInput(const std::string& name) = 0;

  // Creates the file, or replaces the content of an existing one.
  // Returns nullptr when it cannot be created.
  virtual std::unique_ptr<OutputFile> createFile(const std::string& name) = 0;

  // Opens the file for writing after its first `keepBytes` bytes (a missing
  // file is created empty; bytes behind `keepBytes` are cut off). A negative
  // `keepBytes` keeps the whole file. Returns nullptr when it cannot be opened.
  virtual std::unique_ptr<OutputFile> appendFile(const std::string& name,
                                                 int64_t keepBytes) = 0;

  // True when both names lead to one existing file, whatever their text.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;

  // The regular, not hidden files matching `pattern` ("*" and "?" in its last
  // component, matched ignoring case), as bare upper-case names in ascending
  // order, listed once when the search starts.
  virtual std::vector<std::string> findFiles(const std::string& pattern) = 0;

  // Standard output.
  virtual OutputFile& console() = 0;

  // One line from standard input without its line end; nullopt when the
  // input has ended before a line could be read.
  virtual std::optional<std::string> readAnswerLine() = 0;
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_HOST_H_
