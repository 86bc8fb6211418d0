#include "platform/posix/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string_view>

namespace kestron {
namespace {

bool namesUtf8(std::string_view codeset) {
  // glibc and the BSDs say "UTF-8"; a few systems write it "utf8".
  return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8" ||
         codeset == "utf-8";
}

// The locale name that sets the character set, in the order the C library
// reads the variables: LC_ALL, then LC_CTYPE, then LANG; the first one
// set and not empty wins.
std::string_view characterLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = ::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The character set a locale name spells out ("de_DE.UTF-8@euro" names
// UTF-8), or none when the name has no ".codeset" part.
std::optional<std::string_view> namedCharacterSet(std::string_view name) {
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view codeset = name.substr(dot + 1);
  return codeset.substr(0, codeset.find('@'));
}

}  // namespace

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool localeCharacterSetIsUtf8() {
  // A name that spells out its character set is taken at its word: the
  // terminal was set up for it, also where the C library cannot load that
  // locale (one not generated on this system, or a statically linked
  // program, which loads none).
  if (std::optional<std::string_view> codeset =
          namedCharacterSet(characterLocaleName())) {
    return namesUtf8(*codeset);
  }
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  bool utf8 = namesUtf8(codeset != nullptr ? codeset : "");
  ::freelocale(locale);
  return utf8;
}

}  // namespace kestron
