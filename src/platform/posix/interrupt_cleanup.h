// Ctrl-C, a hang-up or a kill must not leave a half-written temporary file
// beside the document it was to replace. While a DiskHost lives, SIGINT,
// SIGTERM and SIGHUP run a handler that removes the temporary file being
// written, if any, and then ends the program by the signal's default
// action, so the caller still sees it killed by that signal. SIGPIPE is
// ignored: a console that was closed (a pipe into "head") makes writes to
// it fail, which the run shrugs off, instead of killing the run between a
// document and its index line.
//
// A signal handler can reach nothing but global state, so this is the
// program's one piece of it: a fixed table of slots, one for each temporary
// file that exists at a time (a run converting several files at once has
// one per job), each holding a name in a fixed buffer and an atomic state
// saying whether the buffer holds a name. Nothing in the handler
// allocates; it calls unlink, signal and raise, which are safe there. No
// signal is ever blocked: a name is published before its file is created
// (O_EXCL) and withdrawn only after the file is renamed away or removed,
// so a signal at any moment either removes the temporary file or finds its
// name already gone. The handler may run on any thread, also while another
// one fills a slot: it first says that the program is ending, and a thread
// that meets that saying before or after filling a slot waits for the end
// instead of creating the file (see interrupt_cleanup.cc). The names carry
// the process number, so the one file of a name the handler could meet
// besides our own is one left by an earlier process of that number, itself
// a leftover temporary file.
#ifndef KESTRON_PLATFORM_INTERRUPT_CLEANUP_H_
#define KESTRON_PLATFORM_INTERRUPT_CLEANUP_H_

#include <signal.h>

#include <string>

namespace kestron {

// Installs the handlers for its lifetime and puts the earlier ones back
// afterwards. A signal that was ignored when it began (a run started with
// nohup, or in the background by a shell without job control) stays
// ignored.
class InterruptCleanup {
 public:
  InterruptCleanup();
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  static constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction saved_[3];
  bool installed_[3] = {false, false, false};
  struct sigaction savedPipe_;
};

// Temporary files that can exist at once (what DiskHost::documentsAtOnce
// says).
inline constexpr int kTemporarySlots = 64;

// Names `path` as a temporary file to remove on a signal; the slot that
// holds it, or -1 when the name is too long or every slot is taken. Call
// before the file is created.
int rememberTemporary(const std::string& path);
// The slot names no file any more. Call once the file is renamed or
// removed (or was never created); -1 is no slot.
void forgetTemporary(int slot);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_INTERRUPT_CLEANUP_H_
