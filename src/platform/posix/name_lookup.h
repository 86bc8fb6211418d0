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

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host.h"

namespace kestron {

// The path the system calls should use for `name`. A leading separator makes
// it absolute; empty components are dropped; a trailing separator is kept
// (as "/"). nullopt for an empty name or one holding a byte 0.
std::optional<std::string> resolveName(std::string_view name);

// One name of a listing with what the listing says of its type: a
// DT_ value of <dirent.h>, DT_UNKNOWN where the file system does not tell.
struct ListedEntry {
  std::string name;
  unsigned char type;
};

// resolveName for a whole run: a directory is listed the first time a
// component in it is not found under its exact name, and the listing is
// kept with the directory's modification time; files the run creates are
// added to it (`remember`), which also takes the new time, so a run that
// creates N new files lists their directory once, not N times. When a name
// is missing from a listing whose directory has changed since (another
// program added or removed a file), the directory is listed again, so the
// answer is always the one a fresh lookup would give.
class NameLookup {
 public:
  // What the lookup learned of the entry the resolved path names, so that
  // the caller need not ask the system again: its lstat when it was found
  // under its exact name, or that nothing stands there. Listed when a kept
  // listing names a regular file there, which nobody has looked at since
  // (settle takes that look when it is needed). Unknown when it was found
  // under another spelling, or could not be looked at.
  struct Entry {
    enum class State { Unknown, Missing, Present, Listed };
    State state = State::Unknown;
    struct stat info {};  // the lstat, when Present
    // Turns Listed into what an lstat of `path` tells now.
    void settle(const std::string& path);
  };
  std::optional<std::string> resolve(std::string_view name, Entry* last = nullptr);
  // `path`, as resolve gave it, now names a file; `type` is the DT_ value
  // of <dirent.h> for it (a regular file the run renamed into place is
  // trusted as one until a look says otherwise).
  void remember(const std::string& path, unsigned char type = DT_UNKNOWN);
  // How many times a directory was listed: a run that creates many files
  // lists their directory once.
  int64_t listingsMade() const { return listingsMade_; }
  // The entries of `directory` (as a resolved path; "" is the current
  // one), listed anew only when it changed since its kept listing was
  // taken; nullopt when it cannot be listed.
  std::optional<std::vector<ListedEntry>> list(std::string directory);

 private:
  struct Listing {
    // Each name with the DT_ type the listing gave it.
    std::unordered_map<std::string, unsigned char> names;
    // Upper-cased name -> the lowest (byte order) entry spelled so.
    std::unordered_map<std::string, std::string> lowestByUpper;
    // The directory's modification time when it was listed.
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    void add(const std::string& name, unsigned char type);
  };
  std::optional<std::string> findComponent(const std::string& directory,
                                           const std::string& component, Entry& entry);
  // The kept listing of `directory`, made anew when the directory changed
  // since it was taken (or when there is none yet).
  std::optional<Listing>& currentListing(const std::string& directory);
  // nullopt when the directory cannot be listed (that is kept too).
  std::unordered_map<std::string, std::optional<Listing>> listings_;
  int64_t listingsMade_ = 0;
};

// The lookup's entry in the host's terms, and back: a NameLook carries it
// between the questions of one file.
SeenEntry seenEntry(const NameLookup::Entry& entry);
NameLookup::Entry lookupEntry(const SeenEntry& seen);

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

// listDirectory with the types.
std::optional<std::vector<ListedEntry>> listDirectoryEntries(const std::string& path);

// `directory` and `name` joined by one "/" (just `name` for an empty
// directory).
std::string joinPath(const std::string& directory, std::string_view name);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_NAME_LOOKUP_H_
