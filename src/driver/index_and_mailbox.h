// The two files a run appends to and keeps open from its start to its
// end: the index of /L and the mailbox of /Mname, opened with the checks
// that keep a store file, the index or a file that is no mbox from being
// appended to.
#ifndef KESTRON_DRIVER_INDEX_AND_MAILBOX_H_
#define KESTRON_DRIVER_INDEX_AND_MAILBOX_H_

#include "driver/run_state.h"

namespace kestron {

// Opens the index of /L; false, after its message, when there is none to
// write into.
bool openIndex(Run& run, bool refuseStoreFile);

// Opens the mailbox of /Mname; false, after its message, when there is
// none to append to.
bool openMailbox(Run& run, bool refuseStoreFile);

}  // namespace kestron

#endif  // KESTRON_DRIVER_INDEX_AND_MAILBOX_H_
