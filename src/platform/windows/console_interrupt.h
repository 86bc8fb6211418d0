// Ctrl-C, Ctrl-Break, closing the console window, logging off or shutting
// down must not leave a half-written temporary file beside the document it
// was to replace. While a WindowsHost lives, a console control handler
// removes the temporary file being written, if any, and ends the process
// with STATUS_CONTROL_C_EXIT, the status Windows gives a console program
// that Ctrl-C ends (cmd shows it as -1073741510).
//
// The system runs the handler on a thread of its own, at the same time as
// the conversion, so the slot naming the temporary file is guarded by a
// lock: the handler takes it and never gives it back, so that the run
// names no other file once the handler has begun. A rename that happens
// meanwhile is harmless: the handler then finds nothing under the name.
// The slot is the program's one piece of global state. The temporary file
// is opened so that it can be removed while open (FILE_SHARE_DELETE);
// ending the process closes it and it goes.
//
// While the step that puts a document and its index line in place runs
// (InterruptHold), the handler waits for its end before it removes
// anything and ends the process, so that the two are never cut apart.
#ifndef KESTRON_PLATFORM_WINDOWS_CONSOLE_INTERRUPT_H_
#define KESTRON_PLATFORM_WINDOWS_CONSOLE_INTERRUPT_H_

#include <cstdint>
#include <string>

namespace kestron {

// The exit status of a run ended by an interrupt.
constexpr uint32_t kInterruptExitStatus = 0xC000013A;

// Installs the handler for its lifetime. A process started with Ctrl-C
// switched off (as "start /b" and a new process group do) keeps it off.
class InterruptCleanup {
 public:
  InterruptCleanup();
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  bool installed_ = false;
};

// Keeps the handler waiting while it lives, on whichever thread it was
// made; an interrupt that comes meanwhile ends the program as soon as the
// last hold ends. It spans only the short step that puts a document and
// its index line in place.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;
};

// Returns once no InterruptHold lives: what the handler waits for before
// it does anything.
void waitWhileInterruptsHeld();

// Names `path` (a system path) as the temporary file to remove on an
// interrupt; false when it is too long for the slot. Call before the file
// is created.
bool rememberTemporary(const std::wstring& path);
// The slot names no file any more. Call once the file is renamed or
// removed (or was never created).
void forgetTemporary();

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_CONSOLE_INTERRUPT_H_
