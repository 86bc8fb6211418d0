// The host system as the converter sees it: files read with positioned reads,
// documents created, the index appended to, a directory search, the console
// and the one answer line read from standard input. The conversion run talks
// to nothing else, so the whole run can work on the real disk (DiskHost) or
// on a virtual one held in memory (MemoryHost) for tests and fuzzers.
//
// Failures are values: a refused open comes back without a file but with
// the system's words for why ("Permission denied"), and every file keeps
// the words of its first failure.
//
// Threads: a run asks the host itself from one thread only, except where
// createsAnywhere allows a document to be created on another. The InputFile
// and OutputFile objects it hands out may be read and written on another
// thread (one thread at a time for each), while the host goes on serving
// the first; an OutputFile is closed on the run's thread, and discarded
// there or on the thread that created it.
#ifndef KESTRON_PLATFORM_HOST_H_
#define KESTRON_PLATFORM_HOST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// An input file opened for reading only. Reads are positioned: they never
// move a shared file pointer, and a read past the end delivers fewer bytes.
class InputFile {
 public:
  // What readAt returns when the system could not deliver the first byte
  // asked for. It is never the end of the file: there readAt returns 0.
  static constexpr int64_t kReadError = -1;

  virtual ~InputFile() = default;
  // Length in bytes, taken when the file was opened.
  virtual int64_t size() const = 0;
  // Reads up to `count` bytes at `offset` into `buffer`; returns the number
  // of bytes read: all of them, fewer at the end of the file, 0 at or past
  // the end (and for a negative offset or count), or kReadError. A read
  // that fails after some bytes returns those bytes, as a short read; the
  // read that continues behind them then reports the error, so a caller
  // that needs the rest always learns of it.
  virtual int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) = 0;
  // The length the file has now (another program may have written to it
  // since it was opened), or kReadError when it cannot be told.
  virtual int64_t currentSize() = 0;
  // The system's words for the first read error; empty when there was none.
  virtual std::string failureReason() const = 0;
};

// A byte sink: a created document or the console. Writes are expected to
// be few and large (TextWriter buffers); a failed write is remembered, not
// retried.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual bool write(std::string_view bytes) = 0;
  // Completes all writes without giving a created document its name yet;
  // returns false when any of them failed. What follows is close, which
  // then only puts the document in place, or discard. Outputs that replace
  // nothing have nothing to hold back. A run converting several files at
  // once calls it on the thread that wrote the file, and close on its own.
  virtual bool finish() { return true; }
  // Completes all writes; returns false when any of them failed. A created
  // document replaces the file of its name only here, and only when every
  // write succeeded; until then the old file stays as it was.
  virtual bool close() = 0;
  // Gives the output up: a created document leaves no trace, and the file
  // it would have replaced stays as it was. Destroying a created document
  // that was not closed gives it up too.
  virtual void discard() = 0;
  // The system's words for the first failure; empty when there was none.
  virtual std::string failureReason() const = 0;
};

// A file that only grows at its end and that other programs may append to
// at the same time: the index, or the mailbox of /Mname. The lock keeps the
// look at the end and the append that follows it together; the records of
// two programs never mix. A missing file is created by the first lock, so
// that a run that appends nothing creates nothing.
//
// A mailbox is locked as the system's mail programs lock theirs (each host
// says how), waiting a bounded time for other programs to let go, and
// keeps a note beside it while a record is being appended: a small file
// that tells a later run what the mailbox was before, should this one end
// in the middle (see output/appended_record.h, which writes and reads it).
class AppendedFile {
 public:
  virtual ~AppendedFile() = default;
  // Waits for the other holders, then holds the file alone until unlock.
  // A mailbox waits a bounded time: false, with lockBusy, when others
  // kept it all along.
  virtual bool lock() = 0;
  virtual void unlock() = 0;
  // The latest lock failed because another program held the file, or its
  // lock file, for all of the time the host waits.
  virtual bool lockBusy() const { return false; }
  // The length now, or InputFile::kReadError.
  virtual int64_t size() = 0;
  // As InputFile::readAt, on the file as it is now.
  virtual int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) = 0;
  // Cuts the file to `length` bytes; a length at or behind the end changes
  // nothing.
  virtual bool truncate(int64_t length) = 0;
  // Writes `bytes` at the end, in one write where the system allows; false
  // unless every byte was stored.
  virtual bool append(std::string_view bytes) = 0;
  virtual bool close() = 0;
  // The system's words for the latest failure; empty when there was none.
  virtual std::string failureReason() const = 0;

  // The note beside a mailbox; only the holder of the lock touches it.
  // Files without notes (the index) have none and keep none.
  // Reads it into `text` (empty when there is none); false when it cannot
  // be read.
  virtual bool readNote(std::string& text) {
    text.clear();
    return true;
  }
  // Writes `text` as the note, on the disk before it returns (so that it
  // is there whatever happens to what follows). Where the note cannot be
  // kept at all (a directory that may not be written), nothing is written
  // and it still succeeds.
  virtual bool writeNote(std::string_view text) {
    (void)text;
    return true;
  }
  // Removes the note; false when it stays.
  virtual bool removeNote() { return true; }
};

// A file of this process's own for bytes too many to hold in memory (a
// mailbox record waiting for its turn): written at its end, read back from
// any offset, gone when it is destroyed or the process ends, however it
// ends. One thread at a time uses it.
class ScratchFile {
 public:
  virtual ~ScratchFile() = default;
  // False unless every byte was stored.
  virtual bool write(std::string_view bytes) = 0;
  // As InputFile::readAt.
  virtual int64_t readAt(int64_t offset, uint8_t* buffer, int64_t count) = 0;
  // The system's words for the first failure; empty when there was none.
  virtual std::string failureReason() const = 0;
};

// Standard output lent to one document ("-" as the output name). Its bytes
// go out as they are written and cannot be taken back: discard only ends
// the loan. It counts what it handed on, so that a document given up can
// say whether any of it went out; close reports whether every write of
// this document succeeded. The stream itself is never closed.
class StreamDocument : public OutputFile {
 public:
  explicit StreamDocument(OutputFile& stream) : stream_(stream) {}
  bool write(std::string_view bytes) override;
  bool close() override { return reason_.empty(); }
  void discard() override {}
  std::string failureReason() const override { return reason_; }
  // Bytes the stream took from this document.
  int64_t bytesWritten() const { return written_; }

 private:
  OutputFile& stream_;
  int64_t written_ = 0;
  std::string reason_;
};

// A file opened, or the system's words for why it could not be.
template <typename File>
struct Opened {
  std::unique_ptr<File> file;
  std::string reason;
  // The name leads to something that is no regular file (a FIFO, a
  // socket, a device) where only one will do; `reason` is then empty.
  bool notRegular = false;

  File* operator->() const { return file.get(); }
  File& operator*() const { return *file; }
  explicit operator bool() const { return file != nullptr; }
  bool operator==(std::nullptr_t) const { return file == nullptr; }
};

// One name a directory search found, with the entries it stands for when
// the directory holds several that differ only in case: the one that
// openInput opens comes first, the others follow in byte order.
struct FoundFile {
  std::string name;
  std::vector<std::string> spellings;
};

// The entries a search matched, as FoundFiles: one per upper-cased name,
// in ascending order.
std::vector<FoundFile> groupByUpperCase(std::vector<std::string> entries);

// `stream` lent to one document, as standardOutputDocument gives it; only
// the system's words when the stream failed before.
Opened<StreamDocument> lendStream(OutputFile& stream);

// What a host saw of the entry a looked-at name leads to, in terms of no
// particular system. Unknown when it was not looked at (or the look was
// refused), Missing when nothing stands there, Present with what the look
// told, Listed when a kept directory listing names a regular file there
// that nobody has looked at since.
struct SeenEntry {
  enum class State { Unknown, Missing, Present, Listed };
  enum class Kind { Regular, Directory, Link, Other };
  State state = State::Unknown;
  // The rest holds when Present.
  Kind kind = Kind::Other;
  // The file's identity: two names lead to one file when both agree.
  uint64_t volume = 0;
  uint64_t fileNumber = 0;
  int64_t size = 0;
  // The type and permission bits or attributes as the host's system gives
  // them, and the owner where the system has one: only the host that
  // filled them in reads them.
  uint32_t systemBits = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
};

// One look at a name, kept by the caller for the questions it asks about
// that name while it converts one file, so that the host answers them from
// what it saw instead of asking the system again. A look stays good until
// the caller creates a file under the name; the host may complete it as it
// learns more (hence the questions take it by reference).
struct NameLook {
  std::string name;
  // Hosts on a disk: the path the name resolved to, and what was seen there.
  std::optional<std::string> path;
  SeenEntry entry;
  // Why openLooked gave no file although the name leads somewhere: not a
  // regular file (a device, a FIFO), or the system's words in `refusal`
  // (a directory, no permission, a read error). Neither for a name with
  // nothing behind it.
  enum class Refusal { None, NotRegular, System };
  Refusal refused = Refusal::None;
  std::string refusal;
};

// What tells one existing file from every other: two names lead to one
// file exactly when their identities are equal.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t fileNumber = 0;
  // Hosts without file numbers: the name the file has on the host.
  std::string key;
  auto operator<=>(const FileIdentity&) const = default;
};

// The two streams a console can stand on.
enum class StandardStream { Output, Error };

// What a console stream leads to.
struct ConsoleTraits {
  // A terminal or a console window that a user watches, not a file, a
  // pipe or a device.
  bool terminal = false;
  // Text handed to the console in UTF-8 shows as the characters it
  // encodes: a terminal whose locale's character set is UTF-8, or a
  // Windows console (the host hands it the text in UTF-16). Elsewhere
  // the bytes go out as they are, for whatever reads them.
  bool utf8 = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // A look at `name` for the questions below. Hosts that have nothing to
  // keep answer them by name.
  virtual NameLook lookAt(const std::string& name) {
    return {name, {}, {}, NameLook::Refusal::None, {}};
  }
  // openInput, createFile and sameFile for looked-at names.
  virtual std::unique_ptr<InputFile> openLooked(NameLook& look) {
    return openInput(look.name);
  }
  virtual Opened<OutputFile> createLooked(NameLook& look) {
    return createFile(look.name);
  }
  virtual bool sameLooked(NameLook& a, NameLook& b) { return sameFile(a.name, b.name); }
  // The identity of the file `look` leads to; nullopt where none stands,
  // or where the host cannot tell (the caller then compares names).
  virtual std::optional<FileIdentity> identify(NameLook& look) {
    (void)look;
    return std::nullopt;
  }
  // Up to `count` bytes from the start of the regular file `look` names,
  // into `buffer`: the number read, 0 where there is no such file.
  virtual int64_t readStart(NameLook& look, uint8_t* buffer, int64_t count);

  // Opens an existing regular file for reading; never creates one.
  // Returns nullptr when there is no such file.
  virtual std::unique_ptr<InputFile> openInput(const std::string& name) = 0;

  // A new document under `name`. Its bytes go to a temporary file beside
  // the one it replaces, renamed over it when the document is closed
  // complete; a name that is a symbolic link is replaced where the link
  // points, and the replaced file's permission bits carry over.
  virtual Opened<OutputFile> createFile(const std::string& name) = 0;

  // Opens the file for appending and for looking at its end. A missing
  // file is created by its first lock, in a directory that exists and may
  // be written (else the open fails).
  virtual Opened<AppendedFile> appendFile(const std::string& name) = 0;
  // The same for a mailbox, locked as mail programs lock theirs and noted
  // while a record is appended (AppendedFile). Only a regular file (or
  // nothing) is a mailbox: anything else is refused without being opened
  // in a way that could wait.
  virtual Opened<AppendedFile> appendMailbox(const std::string& name) = 0;
  // A scratch file on the file system of `neighbour` (a file's name, which
  // need not exist yet), there where it can be; on the run's thread.
  virtual Opened<ScratchFile> scratchFile(const std::string& neighbour) = 0;

  // True when both names lead to one existing file, whatever their text.
  virtual bool sameFile(const std::string& a, const std::string& b) = 0;

  // True when `name` leads to an existing directory (found ignoring case).
  virtual bool directoryExists(const std::string& name) = 0;

  // The regular, not hidden files matching `pattern` ("*" and "?" in its last
  // component, matched ignoring case), as bare upper-case names in ascending
  // order, listed once when the search starts.
  virtual std::vector<FoundFile> findMatches(const std::string& pattern) = 0;
  // The names of findMatches alone.
  std::vector<std::string> findFiles(const std::string& pattern);

  // Where a file under `look` stands, or would be created, as a key: two
  // looks with equal keys lead to one place, two with different keys to
  // two different places (symbolic links followed), as long as no other
  // program renames the directories meanwhile. Empty when the host cannot
  // tell. A run converting several files at once uses it to find the
  // files whose outputs may meet before they exist.
  virtual std::string placeOf(NameLook& look) { return look.name; }

  // How many files the host can convert at once: the processors this
  // process may run on.
  virtual int processorCount() { return 1; }
  // How many created documents may be open at once with the promise that
  // an interrupt leaves none of their temporary files behind: a run
  // converting several files at once keeps no more in flight. A host that
  // keeps that promise for one file at a time says 1.
  virtual int documentsAtOnce() { return 1; }
  // True when createLooked and readStart may be called for `look` on a
  // worker thread, while the run's thread goes on asking the host: a run
  // converting several files at once then creates each such document on
  // the worker that writes it. The look is the worker's alone meanwhile;
  // what the worker creates behaves exactly as what the run's thread would
  // have created.
  virtual bool createsAnywhere(NameLook& look) {
    (void)look;
    return false;
  }
  // Called first on each thread a run starts for its workers, which use
  // only the files they are given: the host keeps the interrupts to the
  // run's own thread, which holds them back while it puts a document in
  // place.
  virtual void startWorkerThread() {}

  // Standard output: the console, unless the documents go there.
  virtual OutputFile& console() = 0;
  // Standard error: the console while the documents go to standard output.
  virtual OutputFile& errorConsole() = 0;
  // What the console on `stream` is, asked once when the run starts: a
  // file, a pipe or a device takes the program's bytes as they are.
  virtual ConsoleTraits consoleTraits(StandardStream stream) {
    (void)stream;
    return {};
  }
  // A look at what standard output leads to, for sameLooked: a regular
  // file there (a shell's ">>") is then known as the file it is. Only
  // sameLooked may be asked about it; where standard output is no file,
  // it is the same as nothing.
  virtual NameLook lookAtStandardOutput() { return {}; }
  // Standard output as the channel of the next document, in turn after the
  // documents before it. Once a write to standard output has failed (a
  // closed pipe), no further document gets it: the result then holds only
  // the system's words for that failure.
  virtual Opened<StreamDocument> standardOutputDocument() = 0;

  // One line from standard input without its line end; nullopt when the
  // input has ended before a line could be read.
  virtual std::optional<std::string> readAnswerLine() = 0;

  // Between these two an interrupt, a hang-up or a termination request
  // waits: the step that puts a document and its index line in place
  // together runs to its end. Hosts without signals do nothing.
  virtual void holdInterrupts() {}
  virtual void releaseInterrupts() {}
};

}  // namespace kestron

#endif  // KESTRON_PLATFORM_HOST_H_
