#include "platform/windows/console_interrupt.h"

#include <windows.h>

#include <cwchar>

namespace kestron {
namespace {

// Long enough for any path the system takes ("\\?\" paths included).
constexpr size_t kSlotLength = 32768;

// The slot (see the header for why it has to be global).
struct TemporarySlot {
  SRWLOCK lock = SRWLOCK_INIT;
  // Signalled whenever the last hold ends.
  CONDITION_VARIABLE released = CONDITION_VARIABLE_INIT;
  int holds = 0;
  bool armed = false;
  wchar_t path[kSlotLength] = {};
};
TemporarySlot temporarySlot;

BOOL WINAPI removeTemporaryAndEnd(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Kept locked once no hold is in place: the run cannot name or rename
  // a file any more. (While it waits, the lock is free for the held step.)
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  while (temporarySlot.holds > 0) {
    ::SleepConditionVariableSRW(&temporarySlot.released, &temporarySlot.lock, INFINITE,
                                0);
  }
  if (temporarySlot.armed) ::DeleteFileW(temporarySlot.path);
  // Ended at once, as the system's own handler does, with its status: no
  // code of the run runs after this on any thread.
  ::TerminateProcess(::GetCurrentProcess(), kInterruptExitStatus);
  return TRUE;
}

}  // namespace

InterruptCleanup::InterruptCleanup()
    : installed_(::SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE) != 0) {}

InterruptCleanup::~InterruptCleanup() {
  if (installed_) ::SetConsoleCtrlHandler(removeTemporaryAndEnd, FALSE);
}

InterruptHold::InterruptHold() {
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  ++temporarySlot.holds;
  ::ReleaseSRWLockExclusive(&temporarySlot.lock);
}

InterruptHold::~InterruptHold() {
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  if (--temporarySlot.holds == 0) ::WakeAllConditionVariable(&temporarySlot.released);
  ::ReleaseSRWLockExclusive(&temporarySlot.lock);
}

void waitWhileInterruptsHeld() {
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  while (temporarySlot.holds > 0) {
    ::SleepConditionVariableSRW(&temporarySlot.released, &temporarySlot.lock, INFINITE,
                                0);
  }
  ::ReleaseSRWLockExclusive(&temporarySlot.lock);
}

bool rememberTemporary(const std::wstring& path) {
  if (path.size() >= kSlotLength) return false;
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  std::wmemcpy(temporarySlot.path, path.c_str(), path.size() + 1);
  temporarySlot.armed = true;
  ::ReleaseSRWLockExclusive(&temporarySlot.lock);
  return true;
}

void forgetTemporary() {
  ::AcquireSRWLockExclusive(&temporarySlot.lock);
  temporarySlot.armed = false;
  ::ReleaseSRWLockExclusive(&temporarySlot.lock);
}

}  // namespace kestron
