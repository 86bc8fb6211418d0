// kestron.exe as real Windows processes meet it: a document named NUL, a
// console pipe closed before the first byte, a read-only document, a
// document another program holds open for a moment, two runs appending to
// one index at once, and names outside ASCII on the command line.
// (KESTRON_TEST_BINARY names another binary to run these against.) An
// interrupt is shown by tests/windows/interrupt_test.sh: only a console
// can send one.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../platform/temp_directory.h"
#include "../platform/wide_files.h"
#include "platform/windows/wide_text.h"
#include "process_inputs.h"

namespace kestron::testing {
namespace {

std::wstring binary() {
  const char* other = std::getenv("KESTRON_TEST_BINARY");
  std::wstring path = wideText(other != nullptr ? other : KESTRON_BINARY);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// A kestron process in `directory` with `arguments` as a user types them;
// its standard output goes to `out` (NUL when there is none), its standard
// input comes from NUL.
struct Process {
  HANDLE handle = nullptr;
  DWORD wait() {
    ::WaitForSingleObject(handle, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(handle, &status);
    ::CloseHandle(handle);
    return status;
  }
};

Process start(const std::string& directory, const std::string& arguments,
              HANDLE out = nullptr) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE null = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                              0, nullptr);
  if (out != nullptr)
    ::SetHandleInformation(out, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null;
  startup.hStdOutput = out != nullptr ? out : null;
  startup.hStdError = null;
  std::wstring program = binary();
  std::wstring commandLine = L"\"" + program + L"\" " + wideText(arguments);
  PROCESS_INFORMATION started{};
  std::wstring workingDirectory = wideText(directory);
  BOOL ok = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                             0, nullptr, workingDirectory.c_str(), &startup, &started);
  ::CloseHandle(null);
  if (!ok) return {};
  ::CloseHandle(started.hThread);
  return {started.hProcess};
}

// Runs kestron to its end; its exit status and what it wrote to the console.
struct Finished {
  DWORD status;
  std::string console;
};

Finished run(const std::string& directory, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {~0u, {}};
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  Process process = start(directory, arguments, writeEnd);
  ::CloseHandle(writeEnd);
  std::string console;
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    console.append(buffer, n);
  }
  ::CloseHandle(readEnd);
  if (process.handle == nullptr) return {~0u, console};
  return {process.wait(), console};
}

// --- Devices ----------------------------------------------------------------

TEST(WindowsProcess, ADocumentNamedNulIsWrittenAwayAndTheIndexStaysWhole) {
  TempDirectory dir;
  put(dir / "a.dat", article("a"));
  for (const char* arguments : {"A.DAT NUL /LIX.LST", "A.DAT nul.txt /LIX.LST"}) {
    Finished finished = run(dir.path(), arguments);
    EXPECT_EQ(finished.status, 0u) << arguments;
    EXPECT_EQ(finished.console.find("**ERROR**"), std::string::npos) << finished.console;
  }
  // A device is never read (CON would wait for the keyboard), and is
  // named as no regular file, as a device is on Linux.
  const std::pair<const char*, const char*> devices[] = {
      {"NUL", "NUL"}, {"CON.DAT OUT.TXT", "CON.DAT"}, {"AUX", "AUX"}};
  for (const auto& [arguments, input] : devices) {
    Finished finished = run(dir.path(), arguments);
    EXPECT_EQ(finished.status, 1u) << arguments;
    EXPECT_NE(finished.console.find(std::string("**ERROR** Cannot open input file ") +
                                    input + ": not a regular file\r\n"),
              std::string::npos)
        << finished.console;
  }
  // An index named NUL swallows its lines too (the document is A.TXT).
  EXPECT_EQ(run(dir.path(), "A.DAT /LNUL").status, 0u);
  EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"a.dat", "A.TXT", "IX.LST"}));
  EXPECT_EQ(stored(dir / "IX.LST"),
            "A.DAT;Display article;;;a;   1\r\nA.DAT;Display article;;;a;   1\r\n");
}

// --- Wildcards ------------------------------------------------------------------

// "*.*" run twice in one folder, as a Windows user types it: the second
// run does not take the text file the first wrote for an input, and a text
// file no match writes is refused by its name.
TEST(WindowsProcess, StarDotStarAgainTakesNoTextFileOfTheRunForAnInput) {
  TempDirectory dir;
  put(dir / "a.dat", article("a"));
  put(dir / "notes.txt", "notes\r\n");
  for (int again = 0; again < 2; ++again) {
    Finished finished = run(dir.path(), "*.*");
    EXPECT_EQ(finished.status, 1u) << again;
    EXPECT_EQ(finished.console, kStarDotStarConsole) << again;
    EXPECT_EQ(stored(dir / "A.TXT"), articleDocument("a")) << again;
    EXPECT_EQ(stored(dir / "notes.txt"), "notes\r\n");
  }
}

// --- A closed console ----------------------------------------------------------

TEST(WindowsProcess, AConsolePipeClosedBeforeTheFirstByteStopsNothing) {
  TempDirectory dir;
  constexpr int kFiles = 20;
  std::string expectedIndex;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "F" + std::to_string(100 + i) + ".DAT";
    put(dir / name, article(name));
    expectedIndex += name + ";Display article;;;" + name + ";   1\r\n";
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd, writeEnd;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  ::CloseHandle(readEnd);
  Process process = start(dir.path(), "*.DAT /LIX.LST", writeEnd);
  ::CloseHandle(writeEnd);
  ASSERT_NE(process.handle, nullptr);
  EXPECT_EQ(process.wait(), 0u);
  EXPECT_EQ(stored(dir / "IX.LST"), expectedIndex);
  EXPECT_EQ(stored(dir / "F119.TXT"), articleDocument("F119.DAT"));
}

// --- Documents that cannot be replaced at once -------------------------------------

TEST(WindowsProcess, AReadOnlyDocumentIsNotReplaced) {
  TempDirectory dir;
  put(dir / "a.dat", article("a"));
  put(dir / "A.TXT", "old");
  ASSERT_TRUE(
      ::SetFileAttributesW(systemPath(dir / "A.TXT")->c_str(), FILE_ATTRIBUTE_READONLY));
  Finished finished = run(dir.path(), "A.DAT");
  EXPECT_EQ(finished.status, 1u);
  EXPECT_NE(finished.console.find(
                "**ERROR** Cannot create output file A.TXT: Permission denied\r\n"),
            std::string::npos)
      << finished.console;
  EXPECT_EQ(stored(dir / "A.TXT"), "old");
  ::SetFileAttributesW(systemPath(dir / "A.TXT")->c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"a.dat", "A.TXT"}));
}

TEST(WindowsProcess, ADocumentHeldOpenForAMomentIsReplacedOnceItIsFree) {
  TempDirectory dir;
  put(dir / "a.dat", article("a"));
  put(dir / "A.TXT", "old");
  // Held as a virus scanner or an indexer holds it: shared with nobody.
  HANDLE held = ::CreateFileW(systemPath(dir / "A.TXT")->c_str(), GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ::CloseHandle(held);
  });
  Finished finished = run(dir.path(), "A.DAT");
  release.join();
  EXPECT_EQ(finished.status, 0u) << finished.console;
  EXPECT_EQ(stored(dir / "A.TXT"), articleDocument("a"));
  EXPECT_EQ(entriesOf(dir.path()), (std::set<std::string>{"a.dat", "A.TXT"}));
}

// --- Two runs, one index -----------------------------------------------------

TEST(WindowsProcess, TwoRunsAppendingToOneIndexLoseNoLine) {
  constexpr int kTrials = 5;
  constexpr int kFilesEach = 6;
  TempDirectory dir;
  std::multiset<std::string> expected;
  for (const char* prefix : {"A", "B"}) {
    std::string first = std::string(prefix) + "0.DAT";
    put(dir / first, bigThread(2000, 3000));
    expected.insert(first + ";Forum thread;;;Big;2000\r\n");
    for (int i = 1; i < kFilesEach; ++i) {
      std::string name = std::string(prefix) + std::to_string(i) + ".DAT";
      put(dir / name, article(name));
      expected.insert(name + ";Display article;;;" + name + ";   1\r\n");
    }
  }
  int lost = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    put(dir / "IDX", "OLD\r\n\x1A");
    Process first = start(dir.path(), "A*.DAT /X /LIDX");
    Process second = start(dir.path(), "B*.DAT /X /LIDX");
    ASSERT_NE(first.handle, nullptr);
    ASSERT_NE(second.handle, nullptr);
    EXPECT_EQ(first.wait(), 0u);
    EXPECT_EQ(second.wait(), 0u);
    std::string index = stored(dir / "IDX").value_or("");
    ASSERT_EQ(index.substr(0, 5), "OLD\r\n") << trial;
    std::multiset<std::string> lines = linesFrom(index, 5);
    if (lines != expected) ++lost;
  }
  EXPECT_EQ(lost, 0) << "trials out of " << kTrials << " lost or damaged lines";
}

// --- Version information ------------------------------------------------------

// One string of the version information of `file`'s resource ("" when
// there is none).
std::wstring versionString(const std::vector<char>& info, const wchar_t* name) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) {
    return {};
  }
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// Explorer shows the program's name, version and description from its
// version resource; the version is the one the program itself says.
TEST(WindowsProcess, TheProgramCarriesItsNameAndVersion) {
  TempDirectory dir;
  Finished version = run(dir.path(), "--version");
  const std::string prefix = "KESTRON Version ";
  ASSERT_EQ(version.console.rfind(prefix, 0), 0u) << version.console;
  std::string number =
      version.console.substr(prefix.size(), version.console.find('\r') - prefix.size());
  std::wstring program = binary();
  DWORD ignored = 0;
  DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  EXPECT_EQ(versionString(info, L"ProductName"), L"KESTRON");
  EXPECT_EQ(versionString(info, L"ProductVersion"), wideText(number));
  EXPECT_EQ(versionString(info, L"FileVersion"), wideText(number));
  EXPECT_EQ(versionString(info, L"OriginalFilename"), L"kestron.exe");
  EXPECT_NE(versionString(info, L"FileDescription").find(L"message store files"),
            std::wstring::npos);
  EXPECT_EQ(versionString(info, L"LegalCopyright").rfind(L"Copyright (c) ", 0), 0u);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      ::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  std::string major = number.substr(0, number.find('.'));
  std::string minor = number.substr(number.find('.') + 1);
  EXPECT_EQ(fixed->dwFileVersionMS, (DWORD{std::stoul(major)} << 16) | std::stoul(minor));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// --- Names outside ASCII ------------------------------------------------------------

TEST(WindowsProcess, NamesOutsideTheCodePageArriveFromTheCommandLine) {
  TempDirectory dir;
  // A folder "Brief" with a middle dot and an omega, holding
  // "\xC3\x84rger\xE2\x82\xAC.dat".
  const std::string folder = "Brief\xC2\xB7\xCE\xA9";
  const std::string typed = "\xC3\x84RGER\xE2\x82\xAC";  // as typed: ASCII upper-cased
  ASSERT_TRUE(::CreateDirectoryW(systemPath(dir / folder)->c_str(), nullptr));
  put(dir / folder + "\\\xC3\x84rger\xE2\x82\xAC.dat", article("euro"));
  put(dir / folder + "\\plain.dat", article("plain"));
  // Typed by name, with an output name of its own.
  Finished named = run(dir.path(), folder + "\\" + typed + ".DAT " + typed + "-1.TXT");
  EXPECT_EQ(named.status, 0u) << named.console;
  EXPECT_EQ(stored(dir / typed + "-1.TXT"), articleDocument("euro"));
  // Found by a pattern: the documents go to the current directory, under
  // the names found.
  Finished found = run(dir.path(), folder + "\\*.DAT /LIX.LST");
  EXPECT_EQ(found.status, 0u) << found.console;
  EXPECT_EQ(stored(dir / typed + ".TXT"), articleDocument("euro"));
  EXPECT_EQ(entriesOf(dir.path()),
            (std::set<std::string>{folder, typed + "-1.TXT", typed + ".TXT", "IX.LST",
                                   "PLAIN.TXT"}));
  EXPECT_NE(found.console.find("input file = " + typed + ".DAT   output file = " + typed +
                               ".TXT\r\n"),
            std::string::npos)
      << found.console;
}

}  // namespace
}  // namespace kestron::testing
