#include "streaming_host.h"

#include <algorithm>

namespace kestron::fuzzing {

void StreamRecord::add(std::string_view bytes, bool trackLineEnds) {
  check(!closed, "nothing is written after a close");
  if (!showedError) {
    // The mark may begin in the kept tail of the bytes before.
    std::string probe =
        tail.substr(tail.size() - std::min(tail.size(), kErrorMark.size()));
    probe.append(bytes.substr(0, std::min(bytes.size(), kKeptBytes)));
    showedError = probe.find(kErrorMark) != std::string::npos ||
                  bytes.find(kErrorMark) != std::string_view::npos;
  }
  size += static_cast<int64_t>(bytes.size());
  if (head.size() < kKeptBytes) {
    head.append(bytes.substr(0, kKeptBytes - head.size()));
  }
  if (bytes.size() >= kKeptBytes) {
    tail.assign(bytes.substr(bytes.size() - kKeptBytes));
  } else {
    tail.append(bytes);
    if (tail.size() > kKeptBytes) tail.erase(0, tail.size() - kKeptBytes);
  }
  if (trackLineEnds) lineEnds.add(bytes);
}

class StreamingHost::Sink : public OutputFile {
 public:
  // Only the console promises CR LF pairs: documents copy store texts,
  // whatever bytes they hold. The console is never closed.
  Sink(StreamRecord& record, bool isConsole) : record_(record), isConsole_(isConsole) {}
  bool write(std::string_view bytes) override {
    record_.add(bytes, isConsole_);
    return true;
  }
  bool close() override {
    if (!isConsole_) record_.closed = true;
    return true;
  }
  void discard() override { close(); }
  std::string failureReason() const override { return {}; }

 private:
  StreamRecord& record_;
  bool isConsole_;
};

std::unique_ptr<InputFile> StreamingHost::openInput(const std::string& name) {
  // A created document held no bytes here; reading it back is never needed.
  return disk.openInput(name);
}

Opened<OutputFile> StreamingHost::createFile(const std::string& name) {
  // The in-memory disk decides which names can be created; closed at once,
  // its document stands there empty.
  Opened<OutputFile> placeholder = disk.createFile(name);
  if (!placeholder) return placeholder;
  placeholder->close();
  StreamRecord& record = created[MemoryHost::normalise(name)];
  record = StreamRecord();
  return {std::make_unique<Sink>(record, false), {}};
}

Opened<AppendedFile> StreamingHost::appendFile(const std::string& name) {
  check(!wasCreated(name), "a created document is never appended to");
  return disk.appendFile(name);
}

Opened<AppendedFile> StreamingHost::appendMailbox(const std::string& name) {
  check(!wasCreated(name), "a created document is never appended to");
  return disk.appendMailbox(name);
}

Opened<ScratchFile> StreamingHost::scratchFile(const std::string& neighbour) {
  return disk.scratchFile(neighbour);
}

bool StreamingHost::directoryExists(const std::string& name) {
  return disk.directoryExists(name);
}

bool StreamingHost::sameFile(const std::string& a, const std::string& b) {
  return disk.sameFile(a, b);
}

std::vector<FoundFile> StreamingHost::findMatches(const std::string& pattern) {
  return disk.findMatches(pattern);
}

OutputFile& StreamingHost::console() {
  if (!console_) console_ = std::make_unique<Sink>(consoleRecord, true);
  return *console_;
}

OutputFile& StreamingHost::errorConsole() {
  if (!errorConsole_) errorConsole_ = std::make_unique<Sink>(errorRecord, true);
  return *errorConsole_;
}

Opened<StreamDocument> StreamingHost::standardOutputDocument() {
  // The documents copy store texts, so no line end check; standard output
  // is never closed.
  if (!standardOutput_) {
    standardOutput_ = std::make_unique<Sink>(standardOutputRecord, false);
  }
  return lendStream(*standardOutput_);
}

std::optional<std::string> StreamingHost::readAnswerLine() {
  return disk.readAnswerLine();
}

bool StreamingHost::wasCreated(const std::string& name) const {
  return created.count(MemoryHost::normalise(name)) != 0;
}

}  // namespace kestron::fuzzing
