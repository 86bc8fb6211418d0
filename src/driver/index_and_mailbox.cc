#include "driver/index_and_mailbox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/console_messages.h"
#include "driver/conversion_options.h"
#include "driver/document_output.h"
#include "index/index_file.h"
#include "platform/host.h"

namespace kestron {

// Opens the index of /L; false, after its message, when there is none to
// write into. A store file named as the index is refused as an output
// would be (cutting it at a byte 26 would destroy it), unless the run's
// one file is the index itself: then the index gets no line, and that
// message says more.
bool openIndex(Run& run, bool refuseStoreFile) {
  const std::string& name = run.options.indexName;
  if (name.empty()) {
    run.fail(ConsoleMessage::NoIndexName);
    return false;
  }
  if (refuseStoreFile && isStoreFile(run.host, name)) {
    run.fail(ConsoleMessage::IndexIsStoreFile, name);
    return false;
  }
  Opened<IndexFile> index = openIndexFile(run.host, name);
  if (!index) {
    printFailure(run.console, ConsoleMessage::CannotOpenIndex, {name}, index.reason);
    run.outcome.failed = true;
    return false;
  }
  // Every line looks at the end first; an end that cannot be read now
  // would refuse them all.
  if (!index->endReadable()) {
    printFailure(run.console, ConsoleMessage::CannotReadIndex, {name},
                 index->failureReason());
    run.outcome.failed = true;
    return false;
  }
  run.index = std::move(index.file);
  run.indexLook = run.host.lookAt(name);
  return true;
}

namespace {

// Why `mailbox` is no mbox to append to: "" when it holds something whose
// first line is no "From " line, the system's words when its start cannot
// be read; nothing for an empty file or an mbox.
std::optional<std::string> notAnMbox(AppendedFile& mailbox) {
  constexpr std::string_view kFromLine = "From ";
  int64_t size = mailbox.size();
  if (size == 0) return std::nullopt;
  char start[kFromLine.size()] = {};
  int64_t read = size < 0
                     ? InputFile::kReadError
                     : mailbox.readAt(0, reinterpret_cast<uint8_t*>(start), sizeof start);
  if (read == InputFile::kReadError) {
    std::string why = mailbox.failureReason();
    return why.empty() ? std::string("Input/output error") : why;
  }
  if (std::string_view(start, static_cast<size_t>(read)) == kFromLine) {
    return std::nullopt;
  }
  return std::string();
}

}  // namespace

// Opens the mailbox of /Mname; false, after its message, when there is
// none to append to. It is never the index, nor a store file (unless the
// name checks refuse the run's one file anyway, as for the index).
bool openMailbox(Run& run, bool refuseStoreFile) {
  const std::string& name = run.options.mailboxName;
  const ConversionOptions& o = run.options;
  if (o.writeIndex && (name == o.indexName || run.host.sameFile(name, o.indexName))) {
    run.fail(ConsoleMessage::MailboxIsIndex, name);
    return false;
  }
  if (refuseStoreFile && isStoreFile(run.host, name)) {
    run.fail(ConsoleMessage::MailboxIsStoreFile, name);
    return false;
  }
  Opened<AppendedFile> mailbox = run.host.appendMailbox(name);
  if (!mailbox) {
    if (mailbox.notRegular) {
      run.fail(ConsoleMessage::MailboxNotRegular, name);
      return false;
    }
    printFailure(run.console, ConsoleMessage::CannotOpenMailbox, {name}, mailbox.reason);
    run.outcome.failed = true;
    return false;
  }
  // Messages appended to anything else would be lost in it, or would
  // spoil it (a text file, a message file with CR LF line ends). The run's
  // one file as its own mailbox is refused by the name checks.
  std::optional<std::string> why;
  if (refuseStoreFile) why = notAnMbox(*mailbox);
  if (why) {
    if (why->empty()) {
      run.fail(ConsoleMessage::MailboxNotMbox, name);
    } else {
      printFailure(run.console, ConsoleMessage::CannotReadMailbox, {name}, *why);
      run.outcome.failed = true;
    }
    return false;
  }
  run.mailbox = std::move(mailbox.file);
  return true;
}

}  // namespace kestron
