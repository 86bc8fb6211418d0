// Names as the Windows host hands them to the system: the program works in
// UTF-8, the system's wide-character calls take UTF-16. A name becomes a
// full path with the "\\?\" prefix, so that neither the length limit of
// old paths (MAX_PATH) nor the trailing dots and blanks that such paths
// lose get in the way; the full path is taken first, which settles "." and
// "..". The reserved device names (NUL, CON, AUX, PRN, COM1 to COM9, LPT1
// to LPT9, with or without an extension) name the device wherever they
// stand last in a path, as on every version of Windows before 11: they are
// opened as the device itself, never as a file on the disk.
#ifndef KESTRON_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define KESTRON_PLATFORM_WINDOWS_WIDE_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace kestron {

// UTF-8 to UTF-16 and back; bytes that are no UTF-8 become U+FFFD, and so
// do unpaired surrogates on the way back.
std::wstring wideText(std::string_view utf8);
std::string utf8Text(std::wstring_view wide);

// The length of `utf8` without a character whose bytes it holds only in
// part at its end (one to three bytes of a sequence that may go on in the
// next piece); what is cut there starts the next piece, so that a text
// handed over in pieces is converted as a whole.
size_t completeUtf8Length(std::string_view utf8);

// The device the last component of `name` names ("\\.\NUL", "CONOUT$" for
// CON), or nullopt when it names none.
std::optional<std::wstring> devicePath(std::string_view name);

// The path the system calls use for `name`: the full path, with "\\?\"
// (or "\\?\UNC\" for a share) in front. A name that already begins with
// "\\?\" or "\\.\" is kept as it is (with "/" turned into "\"). nullopt
// for an empty name or one holding a byte 0.
std::optional<std::wstring> systemPath(std::string_view name);

// `path` without the "\\?\" prefix systemPath put in front: the name as a
// user would write it.
std::wstring withoutLongPrefix(std::wstring_view path);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WINDOWS_WIDE_TEXT_H_
