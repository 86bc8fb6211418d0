// The checks that keep a run from losing anything through its names, on
// the run's thread before a file is read: an output that is its own input
// or the index, an input that is the index, an output that would replace a
// document written earlier in the run (under its name or under another
// spelling of the same file), a name that stands for several files
// differing only in case, and an input that cannot be opened or is empty.
#ifndef KESTRON_DRIVER_NAME_CHECKS_H_
#define KESTRON_DRIVER_NAME_CHECKS_H_

#include <optional>
#include <string>

#include "driver/console_messages.h"
#include "driver/run_state.h"
#include "platform/host.h"

namespace kestron {

// True when the input or the output of the file is the index.
bool namesTheIndex(Run& run, const FileNames& names, FileLooks& looks);

// The name checks that come before the input is read; the first that
// fails.
std::optional<ConsoleMessage> failedNameCheck(Run& run, const FileNames& names,
                                              FileLooks& looks);

// The input an earlier document of the run was converted from, when the
// output name leads to that document; null otherwise.
const std::string* writtenFrom(Run& run, const FileNames& names, NameLook& output);

// The document just put in place, under its name and as the file it is.
void noteWritten(Run& run, const FileNames& names);

// A name of the search that stands for several files differing only in
// case: only the one it opens is converted, and the console says so.
void reportCaseTwins(FileWork& work, const FoundFile& found);

// The steps on the run's thread before the file is read: the input
// opened, the name checks and the check against the documents written so
// far. False when the file ended there, after its error line.
bool checkNames(Run& run, FileWork& work);

}  // namespace kestron

#endif  // KESTRON_DRIVER_NAME_CHECKS_H_
