// MemoryHost is a virtual disk, console and keyboard for running the whole
// conversion in-process: files are byte strings under their exact names,
// the console collects everything written, and answer lines come from a
// prepared standard input. Tests and fuzzers use it in place of DiskHost.
#ifndef KESTRON_PLATFORM_MEMORY_HOST_H_
#define KESTRON_PLATFORM_MEMORY_HOST_H_

#include <map>
#include <set>
#include <string>

#include "platform/host.h"

namespace kestron {

class MemoryHost : public Host {
 public:
  // Files by name. A name is normalised for lookup: "\" becomes "/" and
  // "./" components are dropped, so "IN.DAT" and ".\IN.DAT" are one file.
  std::map<std::string, std::string> files;
  // Names that cannot be created or appended to (a missing directory, say).
  std::set<std::string> unwritable;
  // Every byte written to the console.
  std::string consoleOutput;
  // Standard input, consumed line by line.
  std::string standardInput;

  void addFile(const std::string& name, std::string content);
  bool hasFile(const std::string& name) const;
  // The content of a file, or "" when there is none.
  std::string file(const std::string& name) const;

  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  std::unique_ptr<OutputFile> createFile(const std::string& name) override;
  std::unique_ptr<OutputFile> appendFile(const std::string& name,
                                         int64_t keepBytes) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::vector<std::string> findFiles(const std::string& pattern) override;
  OutputFile& console() override;
  std::optional<std::string> readAnswerLine() override;

  static std::string normalise(const std::string& name);

 private:
  class ConsoleSink;
  std::unique_ptr<OutputFile> console_;
  size_t inputPosition_ = 0;
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_MEMORY_HOST_H_
