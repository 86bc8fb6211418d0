// The names of each file of a run: the input's name as found, its output
// name (given, derived from the input's, with a look at the item type byte
// where the extension of a mail output depends on it, the mailbox of
// /Mname or standard output), and the one look taken at each name, which
// every check that follows is handed.
#ifndef KESTRON_DRIVER_RUN_NAMES_H_
#define KESTRON_DRIVER_RUN_NAMES_H_

#include <string>

#include "driver/run_state.h"

namespace kestron {

FileLooks lookAtNames(const Run& run, const FileNames& names,
                      const std::string& inputPath);

// The names of a file to convert, its output name derived when none was
// given; under /Mname every item's output is the mailbox, under "-"
// standard output.
FileNames namesOf(Run& run, std::string inputName, std::string outputName);

void takeLooks(Run& run, FileWork& work);

}  // namespace kestron

#endif  // KESTRON_DRIVER_RUN_NAMES_H_
