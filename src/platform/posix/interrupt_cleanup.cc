#include "platform/posix/interrupt_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace kestron {
namespace {

// The slots (see the header for why they have to be global). A slot is
// taken by moving its state from Free to Filling, gets its name, and only
// then becomes Armed; the handler reads the name of Armed slots alone.
// The states are sequentially consistent atomics, which are lock-free and
// so safe in a handler, on whatever thread it runs.
enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };
struct TemporarySlot {
  char path[PATH_MAX];
  std::atomic<int> state;
};
static_assert(std::atomic<int>::is_always_lock_free);
TemporarySlot temporarySlots[kTemporarySlots] = {};
// Set by the handler before it reads any slot.
std::atomic<int> programEnding = 0;

extern "C" void removeTemporariesAndEnd(int signalNumber) {
  programEnding.store(1);
  for (TemporarySlot& slot : temporarySlots) {
    if (slot.state.load() == kArmed) ::unlink(slot.path);
  }
  // The default action runs once the handler returns and the signal is
  // no longer blocked: the program ends as if it had not caught it.
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

// A handler has begun on another thread: it may be reading this slot's
// old name, or have passed this slot already, so the slot is neither
// rewritten nor its file created. The handler ends the program.
void awaitEndIfEnding() {
  while (programEnding.load() != 0) ::pause();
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
  action.sa_handler = removeTemporariesAndEnd;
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

// Whichever comes first in the one order of all these atomic operations,
// the handler's "ending" or this thread's look at it, nothing is lost: a
// handler that began before the slot was taken is seen at the first look
// (the old name it may be reading stays as it is), and one that began
// before the slot was armed, and so may have passed it, at the second
// (the file is then never created).
int rememberTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kTemporarySlots; ++i) {
    TemporarySlot& slot = temporarySlots[i];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    awaitEndIfEnding();
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(kArmed);
    awaitEndIfEnding();
    return i;
  }
  return -1;
}

void forgetTemporary(int slot) {
  if (slot < 0 || slot >= kTemporarySlots) return;
  temporarySlots[slot].state.store(kFree);
}

}  // namespace kestron
