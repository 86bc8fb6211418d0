// What the console of a POSIX process is: a terminal or not, and whether
// the user's locale (LC_ALL, LC_CTYPE, LANG, as the C library reads them)
// has UTF-8 as its character set, which is what the terminal then shows.
// The locale is read into a locale object of its own: the process keeps
// the "C" locale, so nothing else the program does changes with it.
#ifndef KESTRON_PLATFORM_POSIX_TERMINAL_H_
#define KESTRON_PLATFORM_POSIX_TERMINAL_H_

namespace kestron {

// True when `fd` is open on a terminal.
bool isTerminal(int fd);

// True when the character set of the locale the environment names is
// UTF-8: the one its name spells out ("en_US.UTF-8", also when this
// system has no such locale), else the one the C library gives the name;
// false for the "C" locale, another character set, or a name without a
// character set that this system does not have.
bool localeCharacterSetIsUtf8();

}  // namespace kestron

#endif  // KESTRON_PLATFORM_POSIX_TERMINAL_H_
