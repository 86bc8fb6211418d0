// MemoryHost is a virtual disk, console and keyboard for running the whole
// conversion in-process: files are byte strings under their names, the
// console collects everything written, and answer lines come from a
// prepared standard input. Tests and fuzzers use it in place of DiskHost.
//
// It finds names as DiskHost does: each component of a name is taken
// exactly when the virtual disk has it, else the lowest entry (in byte
// order) equal to it ignoring ASCII case; from the first component found
// neither way on, the rest is taken as typed, which is the name a new file
// gets. Directories are the leading components of the files' names, and
// every directory a name passes through is taken to exist.
//
// A created document is written under a hidden temporary name in its
// directory and takes its name only when closed complete, as on the disk.
// An appended file (the index, a mailbox) is created by its first lock; a
// mailbox's note is the file ".NAME.kestron-append" beside it.
//
// Each file can be told to fail (FileFaults): refuse an open, stop storing
// after some bytes as a full disk does, fail reads behind some offset as
// a bad sector does, change its length while it is read, refuse to give a
// complete document its name as a failing rename does, or refuse the
// index its lock or a cut. The console (standard output) can be told to
// stop taking bytes, as a closed pipe does.
#ifndef KESTRON_PLATFORM_MEMORY_HOST_H_
#define KESTRON_PLATFORM_MEMORY_HOST_H_

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/host.h"

namespace kestron {

// What goes wrong with one file of the virtual disk.
struct FileFaults {
  // Opens that are refused, by kind, as for a file without permission
  // (or, for an input, with the words of inputRefusal).
  bool refuseInput = false;
  bool refuseCreate = false;
  bool refuseAppend = false;
  // So many opens of a refused kind still succeed before the refusals
  // start: a disk that turns read-only while the run goes on.
  int opensBeforeRefusal = 0;
  // A document created on the file stores at most this many bytes: the
  // write that would pass the limit stores the bytes up to it and fails,
  // every later write stores nothing and fails, and close reports failure
  // (so the document never takes its name). An appended file grows by at
  // most this many bytes beyond its length when it was opened, as on a
  // disk with that much room: cutting it makes room again.
  std::optional<int64_t> writeLimit = std::nullopt;
  // Inputs opened on the file deliver the bytes before this offset; a read
  // that reaches it stops there, and a read starting at or behind it (and
  // before the end) fails. The index reads its end the same way.
  std::optional<int64_t> readErrorAt = std::nullopt;
  // The length an input reports when asked again after it was opened, as
  // if another program wrote to it meanwhile.
  std::optional<int64_t> sizeChangesTo = std::nullopt;
  // A document created on the file is written whole but cannot take its
  // name, as when the rename fails: the old file stays.
  bool refusePlace = false;
  // An appended file that cannot be cut, nor its lock taken.
  bool refuseTruncate = false;
  bool refuseLock = false;
  // An appended file whose lock another program holds all along: the
  // lock fails as one that was waited for in vain.
  bool lockedElsewhere = false;
  std::string inputRefusal = "Permission denied";
  // Inputs opened on the file cannot tell their length when asked again.
  bool sizeUnknown = false;
};

class MemoryHost : public Host {
 public:
  // Files by name. A name is normalised for lookup: "\" becomes "/", "./"
  // components are dropped and "X/.." cancels out, so "IN.DAT",
  // ".\IN.DAT" and "SUB\..\IN.DAT" are one file.
  std::map<std::string, std::string> files;
  // Names that can be neither created nor appended to (a missing
  // directory, say).
  std::set<std::string> unwritable;
  // Faults by the normalised name the file has, or gets, on the virtual
  // disk (after the case-insensitive lookup). unwritable and faults are
  // looked up under that name too.
  std::map<std::string, FileFaults> faults;
  // Every byte written to standard output: the console, or the documents
  // of a run that sends them there.
  std::string consoleOutput;
  // Standard output takes so many bytes, then fails every write, as a pipe
  // into "head -c" does once head has ended.
  std::optional<int64_t> consoleLimit;
  // Every byte written to standard error.
  std::string errorOutput;
  // Standard input, consumed line by line.
  std::string standardInput;
  // What consoleTraits says of each stream: a file, unless a test makes
  // it a terminal.
  ConsoleTraits outputTraits;
  ConsoleTraits errorTraits;
  // What processorCount says.
  int processors = 1;
  // How deep interrupts are held now, and how often they were held.
  int interruptsHeld = 0;
  int interruptHolds = 0;

  // These three take the name exactly as given (normalised, but without
  // the case-insensitive lookup), so tests see which name a file got.
  void addFile(const std::string& name, std::string content);
  bool hasFile(const std::string& name) const;
  // The content of a file, or "" when there is none.
  std::string file(const std::string& name) const;

  std::unique_ptr<InputFile> openLooked(NameLook& look) override;
  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  Opened<OutputFile> createFile(const std::string& name) override;
  Opened<AppendedFile> appendFile(const std::string& name) override;
  Opened<AppendedFile> appendMailbox(const std::string& name) override;
  Opened<ScratchFile> scratchFile(const std::string& neighbour) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::optional<FileIdentity> identify(NameLook& look) override;
  bool directoryExists(const std::string& name) override;
  std::vector<FoundFile> findMatches(const std::string& pattern) override;
  std::string placeOf(NameLook& look) override;
  int processorCount() override { return processors; }
  // No interrupt reaches the virtual disk.
  int documentsAtOnce() override { return 1 << 16; }
  OutputFile& console() override;
  OutputFile& errorConsole() override;
  ConsoleTraits consoleTraits(StandardStream stream) override {
    return stream == StandardStream::Output ? outputTraits : errorTraits;
  }
  Opened<StreamDocument> standardOutputDocument() override;
  std::optional<std::string> readAnswerLine() override;
  void holdInterrupts() override {
    ++interruptsHeld;
    ++interruptHolds;
  }
  void releaseInterrupts() override { --interruptsHeld; }

  static std::string normalise(const std::string& name);

 private:
  enum class OpenKind { Input, Create, Append };

  // The name on the virtual disk that `name` leads to.
  std::string resolve(const std::string& name) const;
  // The name under which an output of `name` is written, or why no file
  // can be written there.
  struct OutputKey {
    std::optional<std::string> key;
    std::string reason;
  };
  OutputKey outputKey(const std::string& name, OpenKind kind);
  // True when the faults of `key` refuse this open (it counts towards
  // opensBeforeRefusal).
  bool refuses(const std::string& key, OpenKind kind);
  const FileFaults& faultsOf(const std::string& key) const;

  std::unique_ptr<OutputFile> console_;
  std::unique_ptr<OutputFile> errorConsole_;
  std::map<std::string, int> refusableOpens_;
  size_t inputPosition_ = 0;
  uint64_t temporarySerial_ = 0;
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_MEMORY_HOST_H_
