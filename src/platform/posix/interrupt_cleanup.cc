#include "platform/posix/interrupt_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace kestron {
namespace {

// The slots (see the header for why they have to be global). `armed` is
// set only after `path` is complete and cleared before it changes; the
// fences keep the compiler from moving the copy of the name across either
// store, which is all a handler running on this thread needs: the slots
// change on the run's own thread only, and the signals reach no other.
struct TemporarySlot {
  char path[PATH_MAX];
  volatile std::sig_atomic_t armed;
};
TemporarySlot temporarySlots[kTemporarySlots] = {};

extern "C" void removeTemporaryAndEnd(int signalNumber) {
  for (const TemporarySlot& slot : temporarySlots) {
    if (slot.armed) ::unlink(slot.path);
  }
  // The default action runs once the handler returns and the signal is
  // no longer blocked: the program ends as if it had not caught it.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = removeTemporaryAndEnd;
  action.sa_mask = handledSignals();
  for (size_t i = 0; i < 3; ++i) {
    if (::sigaction(kHandled[i], nullptr, &saved_[i]) != 0 ||
        saved_[i].sa_handler == SIG_IGN) {
      continue;
    }
    installed_[i] = ::sigaction(kHandled[i], &action, nullptr) == 0;
  }
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &savedPipe_);
}

InterruptCleanup::~InterruptCleanup() {
  for (size_t i = 0; i < 3; ++i) {
    if (installed_[i]) ::sigaction(kHandled[i], &saved_[i], nullptr);
  }
  ::sigaction(SIGPIPE, &savedPipe_, nullptr);
}

InterruptHold::InterruptHold() {
  sigset_t held = handledSignals();
  ::pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

InterruptHold::~InterruptHold() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void keepInterruptsFromThisThread() {
  sigset_t kept = handledSignals();
  ::pthread_sigmask(SIG_BLOCK, &kept, nullptr);
}

int rememberTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    TemporarySlot& slot = temporarySlots[i];
    if (slot.armed) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.armed = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return i;
  }
  return -1;
}

void forgetTemporary(int slot) {
  if (slot < 0 || slot >= kTemporarySlots) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  temporarySlots[slot].armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace kestron
