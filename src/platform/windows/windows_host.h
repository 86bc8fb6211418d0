// WindowsHost is the real host on Windows: names in UTF-8 handed to the
// wide-character calls as full "\\?\" paths (wide_text.h), files read with
// positioned reads, documents written under a hidden temporary name and put
// in place, the index appended to under a lock, the console on standard
// output (standard error while the documents go there), answers from
// standard input. While it lives, Ctrl-C, Ctrl-Break and closing the
// console remove the temporary file of the document being written
// (console_interrupt.h), and wait while a document and its index line are
// put in place (holdInterrupts). The first document written into a
// directory removes the hidden temporary files that ended processes of
// this computer left there (windows_files.h). A console window gets the
// console's text in UTF-16, so names and texts show right in any code
// page; a console redirected gets its bytes. The file system ignores case
// itself, so a name is taken as typed; a look at it learns the spelling on
// the disk, which a replaced document keeps. A name whose last component
// is a device (NUL, CON, COM1, LPT1, ... also with an extension) is
// written directly, as a device is on Linux, and never read as an input.
#ifndef KESTRON_PLATFORM_WINDOWS_WINDOWS_HOST_H_
#define KESTRON_PLATFORM_WINDOWS_WINDOWS_HOST_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/answer_lines.h"
#include "platform/host.h"
#include "platform/windows/console_interrupt.h"
#include "platform/windows/windows_files.h"

namespace kestron {

class WindowsHost : public Host {
 public:
  WindowsHost();
  ~WindowsHost() override;

  NameLook lookAt(const std::string& name) override;
  std::unique_ptr<InputFile> openLooked(NameLook& look) override;
  Opened<OutputFile> createLooked(NameLook& look) override;
  bool sameLooked(NameLook& a, NameLook& b) override;
  std::optional<FileIdentity> identify(NameLook& look) override;

  std::unique_ptr<InputFile> openInput(const std::string& name) override;
  Opened<OutputFile> createFile(const std::string& name) override;
  Opened<AppendedFile> appendFile(const std::string& name) override;
  Opened<AppendedFile> appendMailbox(const std::string& name) override;
  Opened<ScratchFile> scratchFile(const std::string& neighbour) override;
  bool sameFile(const std::string& a, const std::string& b) override;
  bool directoryExists(const std::string& name) override;
  std::vector<FoundFile> findMatches(const std::string& pattern) override;
  std::string placeOf(NameLook& look) override;
  OutputFile& console() override;
  OutputFile& errorConsole() override;
  ConsoleTraits consoleTraits(StandardStream stream) override;
  NameLook lookAtStandardOutput() override;
  Opened<StreamDocument> standardOutputDocument() override;
  std::optional<std::string> readAnswerLine() override;
  void holdInterrupts() override {
    if (!held_) held_.emplace();
  }
  void releaseInterrupts() override { held_.reset(); }

 private:
  InterruptCleanup interruptCleanup_;
  std::optional<InterruptHold> held_;
  TemporaryNames temporaries_;
  // The console's text on each stream, and standard output's bytes for
  // the documents that go there.
  std::unique_ptr<OutputFile> console_;
  std::unique_ptr<OutputFile> errorConsole_;
  std::unique_ptr<OutputFile> standardOutput_;
  AnswerInput answers_;
};

// The program's arguments as the system's command line holds them (in
// UTF-16, whatever the code page), split as the C runtime splits them, the
// program's name left out, in UTF-8.
std::vector<std::string> commandArguments();

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_WINDOWS_HOST_H_
