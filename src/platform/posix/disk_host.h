// DiskHost is the real host: POSIX files read with pread, documents written
// as unnamed temporary files and renamed into place, the index appended to
// under a lock, the console on standard output (standard error while the
// documents go there), answers from standard input. While it lives, an
// interrupt removes the temporary file of the document being written
// (interrupt_cleanup.h), and waits while a document and its index line are
// put in place (holdInterrupts). Names typed in upper case find files whatever their
// case: each path component is taken exactly when it exists, else the entry
// whose name matches it ignoring ASCII case ("/" and "\" both separate
// components). A new file is created under its name as given, inside the
// directory that was found. A console on a terminal shows UTF-8 where the
// locale's character set is UTF-8 (terminal.h).
#ifndef KESTRON_PLATFORM_DISK_HOST_H_
#define KESTRON_PLATFORM_DISK_HOST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/answer_lines.h"
#include "platform/host.h"
#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/name_lookup.h"
#include "platform/posix/posix_files.h"

namespace kestron {

class DiskHost : public Host {
 public:
  DiskHost();
  ~DiskHost() override;

  NameLook lookAt(const std::string& name) override;
  std::unique_ptr<InputFile> openLooked(NameLook& look) override;
  Opened<OutputFile> createLooked(NameLook& look) override;
  bool sameLooked(NameLook& a, NameLook& b) override;
  std::optional<FileIdentity> identify(NameLook& look) override;
  int64_t readStart(NameLook& look, uint8_t* buffer, int64_t count) override;

  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  Opened<OutputFile> createFile(const std::string& name) override;
  Opened<AppendedFile> appendFile(const std::string& name) override;
  Opened<AppendedFile> appendMailbox(const std::string& name) override;
  Opened<ScratchFile> scratchFile(const std::string& neighbour) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  bool directoryExists(const std::string& name) override;
  std::vector<FoundFile> findMatches(const std::string& pattern) override;
  std::string placeOf(NameLook& look) override;
  int processorCount() override;
  int documentsAtOnce() override { return kTemporarySlots; }
  bool createsAnywhere(NameLook& look) override;
  void startWorkerThread() override { keepInterruptsFromThisThread(); }
  OutputFile& console() override;
  OutputFile& errorConsole() override;
  ConsoleTraits consoleTraits(StandardStream stream) override;
  Opened<StreamDocument> standardOutputDocument() override;
  NameLook lookAtStandardOutput() override;
  std::optional<std::string> readAnswerLine() override;
  void holdInterrupts() override {
    if (!held_) held_.emplace();
  }
  void releaseInterrupts() override { held_.reset(); }

 private:
  // Resolves names for the whole run; what the run creates is added.
  NameLookup names_;
  InterruptCleanup interruptCleanup_;
  std::optional<InterruptHold> held_;
  // Names the temporary files of the run's documents.
  TemporaryNames temporaries_;
  // The thread the host was made on, the run's: createLooked on any other
  // is a worker's (createsAnywhere).
  std::thread::id runThread_;
  // The device and inode of each directory placeOf met, by path: one look
  // per directory and run.
  std::unordered_map<std::string, std::string> directoryIdentities_;
  std::unique_ptr<OutputFile> console_;
  std::unique_ptr<OutputFile> errorConsole_;
  // Whether the locale's character set is UTF-8, read the first time a
  // console is a terminal.
  std::optional<bool> utf8Locale_;
  AnswerInput answers_;
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_DISK_HOST_H_
