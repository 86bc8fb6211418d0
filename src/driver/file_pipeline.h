// The conversion of one file, step by step, from its names to its
// completion: the store header read and the file identified, the /A
// question, the item planned, its document created and rendered, and the
// completion that puts the document and its index line in place, counts
// the file and shows its console lines. A run converting one file at a
// time takes every step of a file before the next file's; a run converting
// several at once (files_at_once.h) takes the same steps in its own order.
#ifndef KESTRON_DRIVER_FILE_PIPELINE_H_
#define KESTRON_DRIVER_FILE_PIPELINE_H_

#include <vector>

#include "driver/document_output.h"
#include "driver/run_state.h"
#include "platform/host.h"

namespace kestron {

// The /A question for the file just identified: true to convert it.
bool proceeds(Run& run);

// Any thread: the store header read and checked, and the file identified
// unless `identify` is false.
void readHeader(FileWork& work, bool identify);

ItemConversion conversionOf(Run& run, FileWork& work);

// The completion of one file, on the run's thread, once per file and in
// the order of the files.
void completeFile(Run& run, FileWork& work);

// The steps of a file that passed its name checks, up to its completion,
// on the run's thread: read, asked about under /A, and rendered.
void convertChecked(Run& run, FileWork& work);

// Converts the files one at a time, each from its name checks to its
// completion.
void convertOneAtATime(Run& run, const std::vector<FoundFile>& matches);

}  // namespace kestron

#endif  // KESTRON_DRIVER_FILE_PIPELINE_H_
