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
// program's one piece of it: a table of slots, each holding the name of a
// temporary file that has a name (an unnamed file being written needs
// none: the system drops it with the process; a run converting several
// files at once may have one named file per document where the file
// system cannot make unnamed ones), in a fixed buffer that the handler
// only reads, and a sig_atomic_t flag saying whether it holds a name. Nothing in the
// handler allocates; it calls unlink, signal and raise, which are safe there. The name is
// published before the file gets it (O_EXCL, or the link of an unnamed file) and
// withdrawn only after the file is renamed away or removed, so a signal at any moment
// either removes the temporary file or finds its name already gone. The names carry the
// host and the process number, so the one file of that name the handler could meet
// besides our own is one left by an earlier process of that number, itself a leftover
// temporary file.
//
// The signals are blocked (InterruptHold) only across the short step that
// puts a document and its index line in place, so that the two are never
// cut apart; one that comes meanwhile ends the program right after it.
// The hold is per thread: threads other than the one that completes the
// files must keep these signals blocked for it to hold.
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

// Keeps SIGINT, SIGTERM and SIGHUP from this thread while it lives; one that
// comes meanwhile is delivered, and ends the program, as soon as it ends.
// It spans only the short step that puts a document and its index line in
// place, which a signal must not cut in two.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

 private:
  sigset_t saved_;
};

// Keeps SIGINT, SIGTERM and SIGHUP from the calling thread for good: the
// workers of a run converting several files at once, so that the signals
// reach the run's own thread, which holds them across its completion step
// and alone changes the slots.
void keepInterruptsFromThisThread();

// Temporary files that can have a name at once: one per document of a
// run converting several files at once, where the file system cannot
// write unnamed files.
inline constexpr int kTemporarySlots = 64;

// Names `path` as a temporary file to remove on a signal; the slot that
// holds it, or -1 when the name is too long or every slot is taken. Call
// before the file is created, on the run's own thread.
int rememberTemporary(const std::string& path);
// The slot names no file any more. Call once the file is renamed or
// removed (or was never created); -1 is no slot.
void forgetTemporary(int slot);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_INTERRUPT_CLEANUP_H_
