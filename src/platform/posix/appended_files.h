// The POSIX side of the files that only grow at their end: the index, under
// flock, which other runs of this program take; a mailbox, locked as the
// system's mail programs lock theirs, with the note beside it; and the
// scratch files that hold a mailbox record until its turn.
//
// A mailbox takes three locks, as Debian's mail programs and their library
// (liblockfile) do and expect: a lock file NAME.lock beside it, then an
// fcntl write lock on the whole file (an open file description's own lock
// where the system has them, which closing another descriptor of the file
// does not drop), then flock. Mail programs take them in different orders
// (Dovecot the lock file first, Postfix fcntl first), so none is ever
// waited for while another is held: when one is taken by someone else, the
// ones already held are given back and the whole set is tried again a
// little later, for 30 seconds at most. A lock file is made as liblockfile
// makes it: written with this process's number under a name of its own,
// then linked to NAME.lock, which either makes it complete or fails. One
// that names a process of this host that no longer runs, or that names
// none and is older than five minutes, was left by a program that ended
// without removing it, and is removed. A directory that may not be
// written gets no lock file (as for a mailbox in a mail spool of another
// group): the two locks on the file itself are taken all the same. Once
// all three are held, the name must still lead to the file locked: a
// program that replaced the mailbox by renaming a new file over it has
// not locked the new one, which is then opened and locked in its turn.
//
// The lock file's name stands in an interrupt slot while it is held, so
// that an interrupt removes it as it removes a temporary file.
#ifndef KESTRON_PLATFORM_POSIX_APPENDED_FILES_H_
#define KESTRON_PLATFORM_POSIX_APPENDED_FILES_H_

#include <chrono>
#include <string>

#include "platform/host.h"
#include "platform/posix/posix_files.h"

namespace kestron {

// Opens `path` for reading and appending; a missing file is created by
// the first lock, in a directory that must exist and may be written now.
Opened<AppendedFile> openAppended(const std::string& path);

// How long a mailbox's locks are waited for.
inline constexpr std::chrono::milliseconds kMailboxPatience{30000};

// Opens the mailbox `path` (see above); anything but a regular file or
// nothing is refused as not regular, without an open that could wait.
// `temporaries` names the files a lock file is made under; `patience` is
// how long a lock is waited for (the tests wait less).
Opened<AppendedFile> openMailboxFile(
    const std::string& path, TemporaryNames& temporaries,
    std::chrono::milliseconds patience = kMailboxPatience);

// The note beside the mailbox `path`: ".NAME.kestron-append" in its
// directory, hidden so that no wildcard run takes it for an input.
std::string mailboxNotePath(const std::string& path);

// A scratch file in the directory of `neighbour`: an unnamed file where the
// file system makes them, else one named for a moment (in an interrupt
// slot) and removed at once, open but nameless from then on.
Opened<ScratchFile> openScratchFile(const std::string& neighbour,
                                    TemporaryNames& temporaries);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_POSIX_APPENDED_FILES_H_
