// The host of the system the program is built for, by one name: DiskHost
// on a POSIX system, WindowsHost on Windows.
#ifndef KESTRON_PLATFORM_NATIVE_HOST_H_
#define KESTRON_PLATFORM_NATIVE_HOST_H_

#ifdef _WIN32
#include "platform/windows/windows_host.h"
namespace kestron {
using NativeHost = WindowsHost;
}  // namespace kestron
#else
#include "platform/posix/disk_host.h"
namespace kestron {
using NativeHost = DiskHost;
}  // namespace kestron
#endif

#endif  // KESTRON_PLATFORM_NATIVE_HOST_H_
