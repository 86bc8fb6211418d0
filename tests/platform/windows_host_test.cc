// What the Windows host does beyond the host contract: device names, paths
// longer than MAX_PATH, names outside ASCII, the attributes a document
// takes from the file it replaces, a target another program holds open,
// the index lock that keeps readers in, the words for system errors and
// for inputs that cannot be read, interrupts held while a document is put
// in place, and the removal of stale temporary files.
#include "platform/windows/windows_host.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include "platform/temporary_names.h"
#include "platform/windows/console_interrupt.h"
#include "platform/windows/system_reason.h"
#include "platform/windows/windows_files.h"
#include "platform/windows/wide_text.h"
#include "standard_streams.h"
#include "temp_directory.h"
#include "wide_files.h"

namespace kestron {
namespace {

using testing::entriesOf;
using testing::put;
using testing::stored;
using testing::TempDirectory;
using Names = std::set<std::string>;

DWORD attributesOf(const std::string& path) {
  return ::GetFileAttributesW(systemPath(path)->c_str());
}

bool write(Host& host, const std::string& name, const std::string& bytes) {
  Opened<OutputFile> output = host.createFile(name);
  return output && output->write(bytes) && output->close();
}

class WindowsHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
  TempDirectory dir;
  WindowsHost host;
};

// --- The console ----------------------------------------------------------------

// A console gets its UTF-8 text converted in pieces as the writer hands
// them over: a character cut between two pieces is held back until its
// last byte came.
TEST(ConsoleText, ACharacterCutBetweenTwoWritesWaitsForItsLastByte) {
  struct Case {
    std::string bytes;
    size_t whole;
  };
  const Case cases[] = {
      {"", 0},
      {"CAF", 3},
      {"CAF\xC3", 3},
      {"CAF\xC3\xA9", 5},
      {"\xE2\x94", 0},
      {"\xE2\x94\x80", 3},
      {"\xE2", 0},
      {"\xF0\x9F\x98", 0},
      {"\xF0\x9F\x98\x80", 4},
      // Bytes that are no UTF-8 go on at once (as U+FFFD).
      {"a\x80", 2},
      {"\x80\x80\x80\x80", 4},
      {"\xC3\xA9\xE2\x94", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(completeUtf8Length(c.bytes), c.whole) << ::testing::PrintToString(c.bytes);
  }
}

// Under CTest standard output and standard error are pipes: no console,
// and the console's text reaches them as the bytes it is (a pipe's reader
// gets what the Linux build writes). A console window itself is shown by
// the terminal tests run under wine (tests/end_to_end/terminal_console_test.cc).
TEST_F(WindowsHostTest, ARedirectedConsoleIsNoConsoleAndTakesTheBytes) {
  testing::StandardOutputCapture out;
  testing::StandardOutputCapture err(STDERR_FILENO);
  EXPECT_FALSE(host.consoleTraits(StandardStream::Output).terminal);
  EXPECT_FALSE(host.consoleTraits(StandardStream::Error).utf8);
  EXPECT_TRUE(
      host.console().write("Fran\x87"
                           "ais CAF\xC3"));
  EXPECT_TRUE(host.console().write("\xA9\r\n"));
  EXPECT_TRUE(host.errorConsole().write("\xE2"));
  EXPECT_EQ(err.finish(), "\xE2");
  EXPECT_EQ(out.finish(),
            "Fran\x87"
            "ais CAF\xC3\xA9\r\n");
}

// --- Device names --------------------------------------------------------------

TEST(DeviceNames, TheReservedNamesWithOrWithoutAnExtensionNameADevice) {
  struct Case {
    const char* name;
    const wchar_t* device;  // nullptr: an ordinary file
  };
  const Case cases[] = {
      {"NUL", L"\\\\.\\NUL"},
      {"nul.txt", L"\\\\.\\NUL"},
      {"C:\\OUT\\NUL.TXT", L"\\\\.\\NUL"},
      {"sub/Nul", L"\\\\.\\NUL"},
      {"CON", L"CONOUT$"},
      {"CON.TXT", L"CONOUT$"},
      {"AUX", L"\\\\.\\AUX"},
      {"PRN.LOG", L"\\\\.\\PRN"},
      {"COM1", L"\\\\.\\COM1"},
      {"com9.dat", L"\\\\.\\COM9"},
      {"LPT1", L"\\\\.\\LPT1"},
      {"LPT9.TXT", L"\\\\.\\LPT9"},
      {"NUL .TXT", L"\\\\.\\NUL"},
      {"NULL", nullptr},
      {"COM0", nullptr},
      {"COM10", nullptr},
      {"LPT", nullptr},
      {"CONSOLE.TXT", nullptr},
      {"NUL\\FILE.TXT", nullptr},
      {"MYNUL.TXT", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::wstring> device = devicePath(c.name);
    if (c.device == nullptr) {
      EXPECT_FALSE(device.has_value()) << c.name;
    } else {
      EXPECT_EQ(device.value_or(L"<none>"), c.device) << c.name;
    }
  }
}

TEST_F(WindowsHostTest, ADocumentNamedNulIsWrittenAwayAndLeavesNoFile) {
  const std::vector<std::string> names = {"NUL", "NUL.TXT", dir / "nul.txt"};
  for (const std::string& name : names) {
    EXPECT_TRUE(write(host, name, "swallowed\r\n")) << name;
  }
  Opened<AppendedFile> index = host.appendFile(dir / "NUL");
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->lock());
  EXPECT_EQ(index->size(), 0);
  EXPECT_TRUE(index->append("line\r\n"));
  index->unlock();
  EXPECT_TRUE(index->close());
  EXPECT_EQ(entriesOf(dir.path()), Names{});
}

TEST_F(WindowsHostTest, ADeviceIsNeverReadAsAnInput) {
  // CON would wait for the keyboard: the test would hang.
  for (const std::string& name :
       std::vector<std::string>{"CON", "CON.DAT", "NUL", dir / "AUX.DAT", "COM1"}) {
    EXPECT_EQ(host.openInput(name), nullptr) << name;
    EXPECT_FALSE(host.directoryExists(name)) << name;
  }
  EXPECT_TRUE(host.findFiles(dir / "*").empty());
}

// --- Long and non-ASCII names -----------------------------------------------------

TEST(SystemPaths, EveryNameBecomesAFullLongPathWithDotsSettled) {
  struct Case {
    const char* name;
    const wchar_t* path;
  };
  const Case cases[] = {
      {"C:\\OLD\\MAIL.DAT", L"\\\\?\\C:\\OLD\\MAIL.DAT"},
      {"C:/OLD/./SUB/../MAIL.DAT", L"\\\\?\\C:\\OLD\\MAIL.DAT"},
      {"C:\\OLD\\", L"\\\\?\\C:\\OLD\\"},
      {"C:\\OLD/", L"\\\\?\\C:\\OLD\\"},
      {"\\\\SERVER\\SHARE\\MAIL.DAT", L"\\\\?\\UNC\\SERVER\\SHARE\\MAIL.DAT"},
      {"\\\\?\\C:\\KEPT\\..\\AS IS", L"\\\\?\\C:\\KEPT\\..\\AS IS"},
      {"C:\\Caf\xC3\xA9.DAT", L"\\\\?\\C:\\Caf\u00E9.DAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(systemPath(c.name).value_or(L"<none>"), c.path) << c.name;
  }
  EXPECT_EQ(systemPath(""), std::nullopt);
  EXPECT_EQ(systemPath(std::string("A\0B", 3)), std::nullopt);
  // A relative name starts in the current directory.
  wchar_t current[MAX_PATH];
  DWORD length = ::GetCurrentDirectoryW(MAX_PATH, current);
  ASSERT_GT(length, 0u);
  std::wstring expected = L"\\\\?\\" + std::wstring(current, length);
  if (expected.back() != L'\\') expected += L'\\';
  EXPECT_EQ(systemPath("MAIL.DAT"), expected + L"MAIL.DAT");
}

TEST_F(WindowsHostTest, PathsLongerThanMaxPathWork) {
  std::string deep = dir.path();
  for (int level = 0; deep.size() < 400; ++level) {
    deep += "\\Folder number " + std::to_string(level) + " with a long name";
    ASSERT_TRUE(::CreateDirectoryW(systemPath(deep)->c_str(), nullptr)) << deep.size();
  }
  const std::string document = deep + "\\RESULT.TXT";
  ASSERT_GT(document.size(), static_cast<size_t>(MAX_PATH));
  EXPECT_TRUE(write(host, document, "old\r\n"));
  EXPECT_TRUE(write(host, deep + "\\result.txt", "new\r\n"));
  EXPECT_EQ(stored(document), "new\r\n");
  EXPECT_TRUE(host.directoryExists(deep));
  EXPECT_EQ(host.findFiles(deep + "\\*.TXT"), std::vector<std::string>{"RESULT.TXT"});
  auto input = host.openInput(document);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 5);
  Opened<AppendedFile> index = host.appendFile(deep + "\\INDEX.LST");
  ASSERT_TRUE(index);
  EXPECT_TRUE(index->append("line\r\n"));
  EXPECT_TRUE(index->close());
  EXPECT_EQ(stored(deep + "\\INDEX.LST"), "line\r\n");
  EXPECT_TRUE(host.sameFile(document, deep + "\\.\\RESULT.TXT"));
}

TEST_F(WindowsHostTest, NamesOutsideAsciiArriveIntact) {
  const std::string folder = dir / "Brief\xC3\xA9";  // "Briefé"
  const std::string name =
      "\xC3\x9C"
      "bersicht \xE2\x82\xAC.dat";  // "Übersicht €.dat"
  ASSERT_TRUE(::CreateDirectoryW(systemPath(folder)->c_str(), nullptr));
  put(folder + "\\" + name, "input");
  std::vector<FoundFile> found = host.findMatches(folder + "\\*.DAT");
  ASSERT_EQ(found.size(), 1u);
  // Only ASCII letters are upper-cased; the rest stands as stored.
  EXPECT_EQ(found[0].name,
            "\xC3\x9C"
            "BERSICHT \xE2\x82\xAC.DAT");
  auto input = host.openInput(folder + "\\" + found[0].name);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->size(), 5);
  EXPECT_TRUE(write(host,
                    folder + "\\\xC3\x9C"
                             "BERSICHT \xE2\x82\xAC.TXT",
                    "out"));
  EXPECT_EQ(stored(folder + "\\\xC3\x9C"
                            "bersicht \xE2\x82\xAC.TXT"),
            "out");
}

// --- What a document keeps of the file it replaces ----------------------------------

TEST_F(WindowsHostTest, ADocumentIsNotHiddenAndKeepsTheAttributesOfTheFileItReplaces) {
  const std::string fresh = dir / "NEW.TXT";
  ASSERT_TRUE(write(host, fresh, "new"));
  EXPECT_EQ(attributesOf(fresh) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
  EXPECT_EQ(host.findFiles(dir / "*"), std::vector<std::string>{"NEW.TXT"});

  const std::string kept = dir / "kept.txt";
  put(kept, "old");
  ASSERT_TRUE(::SetFileAttributesW(systemPath(kept)->c_str(),
                                   FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(write(host, dir / "KEPT.TXT", "replaced"));
  EXPECT_EQ(stored(kept), "replaced");
  EXPECT_NE(attributesOf(kept) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(entriesOf(dir.path()), (Names{"kept.txt", "NEW.TXT"}));
}

TEST_F(WindowsHostTest, AReadOnlyFileIsNotReplaced) {
  const std::string locked = dir / "LOCKED.TXT";
  put(locked, "keep me");
  ASSERT_TRUE(::SetFileAttributesW(systemPath(locked)->c_str(), FILE_ATTRIBUTE_READONLY));
  Opened<OutputFile> output = host.createFile(locked);
  EXPECT_FALSE(output);
  EXPECT_EQ(output.reason, "Permission denied");
  EXPECT_EQ(stored(locked), "keep me");
  ::SetFileAttributesW(systemPath(locked)->c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(entriesOf(dir.path()), Names{"LOCKED.TXT"});
}

// Holds `path` open as a program that shares nothing would, for `hold`.
std::thread holdOpen(const std::string& path, std::chrono::milliseconds hold,
                     bool& held) {
  HANDLE file = ::CreateFileW(systemPath(path)->c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  held = file != INVALID_HANDLE_VALUE;
  return std::thread([file, hold] {
    std::this_thread::sleep_for(hold);
    ::CloseHandle(file);
  });
}

TEST_F(WindowsHostTest, ATargetHeldOpenForAMomentIsReplacedOnceItIsFree) {
  const std::string target = dir / "HELD.TXT";
  put(target, "old");
  bool held = false;
  std::thread holder = holdOpen(target, std::chrono::milliseconds(300), held);
  ASSERT_TRUE(held);
  EXPECT_TRUE(write(host, target, "new"));
  holder.join();
  EXPECT_EQ(stored(target), "new");
  EXPECT_EQ(entriesOf(dir.path()), Names{"HELD.TXT"});
}

TEST_F(WindowsHostTest, ATargetHeldTooLongKeepsItsBytesAndTheDocumentSaysWhy) {
  const std::string target = dir / "HELD.TXT";
  put(target, "old");
  bool held = false;
  std::thread holder = holdOpen(target, std::chrono::seconds(3), held);
  ASSERT_TRUE(held);
  Opened<OutputFile> output = host.createFile(target);
  ASSERT_TRUE(output);
  EXPECT_TRUE(output->write("new"));
  bool closed = output->close();
  std::string reason = output->failureReason();
  holder.join();
  if (closed) {
    GTEST_SKIP() << "this system replaces a file another program holds open";
  }
  // The system refuses the rename as it refuses any other.
  EXPECT_TRUE(reason == "Permission denied" || reason == "Device or resource busy")
      << reason;
  EXPECT_EQ(stored(target), "old");
  EXPECT_EQ(entriesOf(dir.path()), Names{"HELD.TXT"});
}

// --- The index lock ------------------------------------------------------------------

TEST_F(WindowsHostTest, TheIndexLockKeepsOtherRunsWaitingButNoReaderOut) {
  const std::string name = dir / "INDEX.LST";
  put(name, "one\r\n");
  Opened<AppendedFile> first = host.appendFile(name);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->lock());
  // A reader that takes no lock reads the whole file meanwhile.
  EXPECT_EQ(stored(name), "one\r\n");
  bool secondLocked = false;
  std::thread second([&] {
    WindowsHost other;
    Opened<AppendedFile> index = other.appendFile(name);
    if (!index || !index->lock()) return;
    secondLocked = true;
    index->append("three\r\n");
    index->unlock();
    index->close();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(secondLocked);
  EXPECT_TRUE(first->append("two\r\n"));
  first->unlock();
  second.join();
  EXPECT_TRUE(secondLocked);
  EXPECT_TRUE(first->close());
  EXPECT_EQ(stored(name), "one\r\ntwo\r\nthree\r\n");
}

// --- Standard output ------------------------------------------------------------------

TEST_F(WindowsHostTest, AStandardOutputRedirectedIntoAFileIsKnownAsThatFile) {
  const std::string name = dir / "out.txt";
  put(name, "");
  put(dir / "other.txt", "");
  HANDLE file = ::CreateFileW(systemPath(name)->c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE saved = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, file);
  NameLook output = host.lookAtStandardOutput();
  ::SetStdHandle(STD_OUTPUT_HANDLE, saved);
  ::CloseHandle(file);
  NameLook same = host.lookAt(dir / "OUT.TXT");
  NameLook other = host.lookAt(dir / "OTHER.TXT");
  EXPECT_TRUE(host.sameLooked(output, same));
  EXPECT_TRUE(host.sameLooked(same, output));
  EXPECT_FALSE(host.sameLooked(output, other));
}

// --- Words for system errors -----------------------------------------------------------

TEST(SystemReason, WindowsErrorsReadAsTheLinuxBuildWords) {
  struct Case {
    DWORD error;
    const char* words;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, "No such file or directory"},
      {ERROR_PATH_NOT_FOUND, "No such file or directory"},
      {ERROR_ACCESS_DENIED, "Permission denied"},
      {ERROR_DISK_FULL, "No space left on device"},
      {ERROR_HANDLE_DISK_FULL, "No space left on device"},
      {ERROR_FILE_EXISTS, "File exists"},
      {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
      {ERROR_WRITE_PROTECT, "Read-only file system"},
      {ERROR_NO_DATA, "Broken pipe"},
      {ERROR_PIPE_NOT_CONNECTED, "Broken pipe"},
      {ERROR_CRC, "Input/output error"},
      {ERROR_SHARING_VIOLATION, "Device or resource busy"},
  };
  for (const Case& c : cases) EXPECT_EQ(systemReason(c.error), c.words) << c.error;
  // Any other error gets the system's own words, never nothing.
  EXPECT_FALSE(systemReason(ERROR_INVALID_DATA).empty());
}

TEST_F(WindowsHostTest, ARefusedDocumentSaysWhyInTheLinuxBuildWords) {
  EXPECT_EQ(host.createFile(dir / "NODIR\\OUT.TXT").reason, "No such file or directory");
  put(dir / "notes.txt", "x");
  EXPECT_FALSE(host.createFile(dir / "NOTES.TXT\\OUT.TXT"));
  ASSERT_TRUE(::CreateDirectoryW(systemPath(dir / "Folder")->c_str(), nullptr));
  EXPECT_EQ(host.createFile(dir / "FOLDER").reason, "Is a directory");
}

// --- Inputs that cannot be read ------------------------------------------------------

// An input that stands there but cannot be read says why, in the Linux
// build's words where the Linux build meets the same; a device is no
// regular file; a missing name says nothing.
TEST_F(WindowsHostTest, ARefusedInputSaysWhy) {
  ASSERT_TRUE(::CreateDirectoryW(systemPath(dir / "Folder")->c_str(), nullptr));
  put(dir / "held.dat", "x");
  // Held by another program that shares it with nobody.
  HANDLE held = ::CreateFileW(systemPath(dir / "held.dat")->c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  struct Case {
    std::string name;
    NameLook::Refusal refused;
    const char* reason;
  };
  const Case cases[] = {
      {dir / "FOLDER", NameLook::Refusal::System, "Is a directory"},
      {dir / "Folder\\", NameLook::Refusal::System, "Is a directory"},
      {dir / "HELD.DAT", NameLook::Refusal::System, "Device or resource busy"},
      {"NUL", NameLook::Refusal::NotRegular, ""},
      {dir / "con.dat", NameLook::Refusal::NotRegular, ""},
      {dir / "MISSING.DAT", NameLook::Refusal::None, ""},
      {dir / "NODIR\\MISSING.DAT", NameLook::Refusal::None, ""},
  };
  for (const Case& c : cases) {
    NameLook look = host.lookAt(c.name);
    EXPECT_EQ(host.openLooked(look), nullptr) << c.name;
    EXPECT_EQ(look.refused, c.refused) << c.name;
    EXPECT_EQ(look.refusal, c.reason) << c.name;
  }
  ::CloseHandle(held);
  NameLook freed = host.lookAt(dir / "HELD.DAT");
  EXPECT_NE(host.openLooked(freed), nullptr);
  EXPECT_EQ(freed.refused, NameLook::Refusal::None);
}

// A device is no file: it has no identity, so no two names lead to it.
TEST_F(WindowsHostTest, ADeviceHasNoIdentity) {
  for (const char* name : {"NUL", "CON.TXT", "LPT1"}) {
    NameLook look = host.lookAt(name);
    EXPECT_EQ(host.identify(look), std::nullopt) << name;
  }
}

// --- Interrupts held ------------------------------------------------------------------

// Whether a thread that waits for the holds to end is still waiting after
// a while; `release` then ends them and the thread must return.
template <typename Release>
bool interruptWaitsUntil(Release release) {
  std::atomic<bool> returned{false};
  std::thread handler([&] {
    waitWhileInterruptsHeld();
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  bool waited = !returned;
  release();
  handler.join();
  return waited && returned;
}

// An interrupt handler waits while the step that puts a document and its
// index line in place runs, and goes on once it has ended; holds nest.
TEST_F(WindowsHostTest, AnInterruptWaitsWhileInterruptsAreHeld) {
  host.holdInterrupts();
  host.holdInterrupts();  // the host holds once
  EXPECT_TRUE(interruptWaitsUntil([&] { host.releaseInterrupts(); }));
  auto outer = std::make_unique<InterruptHold>();
  auto inner = std::make_unique<InterruptHold>();
  EXPECT_TRUE(interruptWaitsUntil([&] {
    inner.reset();
    // One hold still lives: the handler has to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    outer.reset();
  }));
  std::atomic<bool> returned{false};
  std::thread free([&] {
    waitWhileInterruptsHeld();
    returned = true;
  });
  free.join();
  EXPECT_TRUE(returned);
  // A document and its slot name work meanwhile.
  host.holdInterrupts();
  EXPECT_TRUE(write(host, dir / "HELD.TXT", "written while held"));
  host.releaseInterrupts();
  EXPECT_EQ(stored(dir / "HELD.TXT"), "written while held");
}

// --- Stale temporary files ----------------------------------------------------------

// A process of this computer: suspended while it runs, ended and waited
// for by `end`.
struct ChildProcess {
  ChildProcess() {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_list_tests";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &info);
  }
  ~ChildProcess() {
    end();
    if (started) ::CloseHandle(info.hProcess);
  }
  void end() {
    if (!started || ended) return;
    ::TerminateProcess(info.hProcess, 3);
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hThread);
    ended = true;
  }
  std::string number() const { return std::to_string(info.dwProcessId); }
  PROCESS_INFORMATION info{};
  bool started = false;
  bool ended = false;
};

void putHidden(const std::string& path, const std::string& bytes) {
  put(path, bytes);
  ::SetFileAttributesW(systemPath(path)->c_str(), FILE_ATTRIBUTE_HIDDEN);
}

// The first document written into a directory removes the hidden files
// that ended processes of this computer left there, and nothing else.
TEST_F(WindowsHostTest, TheFirstDocumentInADirectoryRemovesStaleTemporaryFiles) {
  ChildProcess running, endedHeld;
  ASSERT_TRUE(running.started && endedHeld.started);
  // One ended process is still held open (by this test), one is gone.
  endedHeld.end();
  std::string gone;
  {
    ChildProcess child;
    ASSERT_TRUE(child.started);
    child.end();
    gone = child.number();
  }
  const std::string computer = temporaryHostOfThisComputer();
  const std::string own = std::to_string(::GetCurrentProcessId());
  const std::string out = dir / "out\\";
  ASSERT_TRUE(::CreateDirectoryW(systemPath(out)->c_str(), nullptr));
  const std::vector<std::string> stale = {
      ".kestron-" + computer + "-" + gone + "-3",
      ".kestron-" + computer + "-" + endedHeld.number() + "-0",
  };
  const std::vector<std::string> kept = {
      ".kestron-" + computer + "-" + running.number() + "-0",  // a live process
      ".kestron-" + computer + "-" + own + "-9",               // this one
      ".kestron-other" + computer + "-" + gone + "-3",         // another computer
      ".kestron-" + computer.substr(0, computer.find('@')) + "-" + gone + "-3",  // POSIX
      ".kestron-" + computer + "-" + gone + "-3.bak",  // not our naming
      ".kestron-" + computer + "-" + gone,
  };
  for (const std::string& name : stale) putHidden(out + name, "left by a killed run");
  for (const std::string& name : kept) putHidden(out + name, "kept");
  // Of our naming, but not hidden, a folder, or with a second link.
  const std::string visible = ".kestron-" + computer + "-" + gone + "-4";
  const std::string folder = ".kestron-" + computer + "-" + gone + "-5";
  const std::string linked = ".kestron-" + computer + "-" + gone + "-6";
  put(out + visible, "visible");
  ASSERT_TRUE(::CreateDirectoryW(systemPath(out + folder)->c_str(), nullptr));
  put(dir / "elsewhere", "linked");
  bool hardLinks = ::CreateHardLinkW(systemPath(out + linked)->c_str(),
                                     systemPath(dir / "elsewhere")->c_str(), nullptr);
  if (hardLinks)
    ::SetFileAttributesW(systemPath(out + linked)->c_str(), FILE_ATTRIBUTE_HIDDEN);

  ASSERT_TRUE(write(host, dir / "OUT\\A.TXT", "a"));
  Names expected(kept.begin(), kept.end());
  expected.insert({visible, folder, "A.TXT"});
  if (hardLinks) expected.insert(linked);
  EXPECT_EQ(entriesOf(dir / "out"), expected);
  // The directory is looked at once per run.
  putHidden(out + stale[0], "left again");
  ASSERT_TRUE(write(host, dir / "OUT\\B.TXT", "b"));
  EXPECT_EQ(stored(out + stale[0]), "left again");
}

}  // namespace
}  // namespace kestron
