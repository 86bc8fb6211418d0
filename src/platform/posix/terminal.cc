#include "platform/posix/terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <string_view>

namespace kestron {

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

bool localeCharacterSetIsUtf8() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  // glibc and the BSDs say "UTF-8"; a few systems write it "utf8".
  std::string_view name = codeset != nullptr ? codeset : "";
  bool utf8 = name == "UTF-8" || name == "utf8" || name == "UTF8" || name == "utf-8";
  ::freelocale(locale);
  return utf8;
}

}  // namespace kestron
