// Case-insensitive resolution of the names a user types. The command tail is
// upper-cased before it is read, so "IN.DAT" has to find "in.dat" on a
// case-sensitive file system: each path component is taken exactly when it
// exists, else the first directory entry (in byte order) whose name matches
// it ignoring ASCII case. "/" and "\" both separate components; "." and ".."
// are kept as they are; a component that cannot be found is kept as typed,
// and so is everything behind it, which is the name a new file is created
// under.
#ifndef KESTRON_PLATFORM_NAME_LOOKUP_H_
#define KESTRON_PLATFORM_NAME_LOOKUP_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestron {

// The path the system calls should use for `name`. A leading separator makes
// it absolute; empty components are dropped; a trailing separator is kept
// (as "/"). nullopt for an empty name or one holding a byte 0.
std::optional<std::string> resolveName(std::string_view name);

// A name cut before its last component: `directory` is everything up to and
// including the last "/" or "\" (empty when there is none), `last` the rest.
struct NameParts {
  std::string directory;
  std::string last;
};
NameParts splitLastComponent(std::string_view name);

// The names in a directory ("." and ".." left out), in the order the system
// lists them; nullopt when it cannot be listed. An empty path lists the
// current directory.
std::optional<std::vector<std::string>> listDirectory(const std::string& path);

// `directory` and `name` joined by one "/" (just `name` for an empty
// directory).
std::string joinPath(const std::string& directory, std::string_view name);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_NAME_LOOKUP_H_
