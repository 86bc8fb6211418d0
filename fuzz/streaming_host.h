// A host for whole runs that keeps only what the fuzz checks look at. The
// input files and every appended file (the index) are held whole in a
// MemoryHost, but a created document or the console only passes through a
// sink that counts its bytes, keeps its first and last few, and checks the
// line ends on the way: one fuzzed thread can produce megabytes, and
// storing them would cost more than the run itself.
#ifndef KESTRON_FUZZ_STREAMING_HOST_H_
#define KESTRON_FUZZ_STREAMING_HOST_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "platform/memory_host.h"

namespace kestron::fuzzing {

// What a sink remembers of the bytes that went through it.
struct StreamRecord {
  int64_t size = 0;
  std::string head;  // the first kKeptBytes bytes
  std::string tail;  // the last kKeptBytes bytes
  CrLfTracker lineEnds;
  bool closed = false;
  // "**ERROR**" went through, also split between two writes.
  bool showedError = false;

  static constexpr size_t kKeptBytes = 64;
  static constexpr std::string_view kErrorMark = "**ERROR**";
  void add(std::string_view bytes, bool trackLineEnds);
};

class StreamingHost : public Host {
 public:
  // Inputs and appended files, held whole; a created document stands there
  // as an empty file, so that searches and same-file checks see it.
  MemoryHost disk;
  // The created documents by normalised name.
  std::map<std::string, StreamRecord> created;
  StreamRecord consoleRecord;
  // Standard error, and the documents sent to standard output ("-"), all
  // of them in one record as on a real standard output.
  StreamRecord errorRecord;
  StreamRecord standardOutputRecord;

  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  Opened<OutputFile> createFile(const std::string& name) override;
  Opened<AppendedFile> appendFile(const std::string& name) override;
  Opened<AppendedFile> appendMailbox(const std::string& name) override;
  Opened<ScratchFile> scratchFile(const std::string& neighbour) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  bool directoryExists(const std::string& name) override;
  std::vector<FoundFile> findMatches(const std::string& pattern) override;
  OutputFile& console() override;
  OutputFile& errorConsole() override;
  Opened<StreamDocument> standardOutputDocument() override;
  std::optional<std::string> readAnswerLine() override;

  bool wasCreated(const std::string& name) const;

 private:
  class Sink;
  std::unique_ptr<OutputFile> console_;
  std::unique_ptr<OutputFile> errorConsole_;
  std::unique_ptr<OutputFile> standardOutput_;
};

}  // namespace kestron::fuzzing

#endif  // KESTRON_FUZZ_STREAMING_HOST_H_
