// The words the Windows host gives for a failure: for the errors a run
// meets, the same words the POSIX build prints for the matching errno
// ("No such file or directory", "Permission denied", "No space left on
// device"), so that a run's console reads the same on either system; for
// the rest, the system's own message.
#ifndef KESTRON_PLATFORM_WINDOWS_SYSTEM_REASON_H_
#define KESTRON_PLATFORM_WINDOWS_SYSTEM_REASON_H_

#include <cstdint>
#include <string>

namespace kestron {

// The words for a Win32 error code (what GetLastError returns).
std::string systemReason(uint32_t error);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_SYSTEM_REASON_H_
