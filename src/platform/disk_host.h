// DiskHost is the real host: POSIX files read with pread, documents and the
// index written with large writes, the console on standard output, answers
// from standard input. Names typed in upper case find files whatever their
// case: each path component is taken exactly when it exists, else the entry
// whose name matches it ignoring ASCII case ("/" and "\" both separate
// components). A new file is created under its name as given, inside the
// directory that was found.
#ifndef KESTRON_PLATFORM_DISK_HOST_H_
#define KESTRON_PLATFORM_DISK_HOST_H_

#include <memory>
#include <string>

#include "platform/host.h"
#include "platform/name_lookup.h"

namespace kestron {

class DiskHost : public Host {
 public:
  DiskHost();
  ~DiskHost() override;

  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  std::unique_ptr<OutputFile> createFile(const std::string& name) override;
  std::unique_ptr<OutputFile> appendFile(const std::string& name,
                                         int64_t keepBytes) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  std::vector<std::string> findFiles(const std::string& pattern) override;
  OutputFile& console() override;
  std::optional<std::string> readAnswerLine() override;

 private:
  // Resolves names for the whole run; what the run creates is added.
  NameLookup names_;
  std::unique_ptr<OutputFile> console_;
  std::string inputBuffer_;
  bool inputEnded_ = false;
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_DISK_HOST_H_
