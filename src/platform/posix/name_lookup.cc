#include "platform/posix/name_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/wildcard_match.h"

namespace kestron {
namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string upperCased(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = upperAscii(c);
  return upper;
}

// The modification time of a directory, or nullopt when it has none.
std::optional<std::pair<int64_t, int64_t>> modificationTime(
    const std::string& directory) {
  struct stat info;
  if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0)
    return std::nullopt;
  return std::pair<int64_t, int64_t>(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

std::vector<std::string> splitComponents(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    if (end > start) parts.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string joinPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::vector<ListedEntry>> listDirectoryEntries(const std::string& path) {
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<ListedEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") continue;
    entries.push_back({std::string(entryName), entry->d_type});
  }
  ::closedir(dir);
  return entries;
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path) {
  std::optional<std::vector<ListedEntry>> entries = listDirectoryEntries(path);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(entries->size());
  for (ListedEntry& entry : *entries) names.push_back(std::move(entry.name));
  return names;
}

void NameLookup::Entry::settle(const std::string& path) {
  if (state != State::Listed) return;
  if (::fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    state = State::Present;
  } else {
    state = errno == ENOENT ? State::Missing : State::Unknown;
  }
}

// The two know the same states, in the same order.
static_assert(static_cast<int>(SeenEntry::State::Listed) ==
              static_cast<int>(NameLookup::Entry::State::Listed));
static_assert(static_cast<int>(SeenEntry::State::Present) ==
              static_cast<int>(NameLookup::Entry::State::Present));

SeenEntry seenEntry(const NameLookup::Entry& entry) {
  SeenEntry seen;
  seen.state = static_cast<SeenEntry::State>(entry.state);
  if (entry.state != NameLookup::Entry::State::Present) return seen;
  const struct stat& info = entry.info;
  seen.kind = S_ISREG(info.st_mode)   ? SeenEntry::Kind::Regular
              : S_ISDIR(info.st_mode) ? SeenEntry::Kind::Directory
              : S_ISLNK(info.st_mode) ? SeenEntry::Kind::Link
                                      : SeenEntry::Kind::Other;
  seen.volume = static_cast<uint64_t>(info.st_dev);
  seen.fileNumber = static_cast<uint64_t>(info.st_ino);
  seen.size = static_cast<int64_t>(info.st_size);
  seen.systemBits = static_cast<uint32_t>(info.st_mode);
  seen.owner = static_cast<uint32_t>(info.st_uid);
  seen.group = static_cast<uint32_t>(info.st_gid);
  return seen;
}

NameLookup::Entry lookupEntry(const SeenEntry& seen) {
  NameLookup::Entry entry;
  entry.state = static_cast<NameLookup::Entry::State>(seen.state);
  if (seen.state != SeenEntry::State::Present) return entry;
  // Every field the seen entry keeps; the others stay zero, and nothing
  // reads them from a kept look.
  entry.info.st_dev = static_cast<dev_t>(seen.volume);
  entry.info.st_ino = static_cast<ino_t>(seen.fileNumber);
  entry.info.st_size = static_cast<off_t>(seen.size);
  entry.info.st_mode = static_cast<mode_t>(seen.systemBits);
  entry.info.st_uid = static_cast<uid_t>(seen.owner);
  entry.info.st_gid = static_cast<gid_t>(seen.group);
  return entry;
}

void NameLookup::Listing::add(const std::string& name, unsigned char type) {
  names.insert_or_assign(name, type);
  auto [lowest, added] = lowestByUpper.try_emplace(upperCased(name), name);
  if (!added && name < lowest->second) lowest->second = name;
}

std::optional<NameLookup::Listing>& NameLookup::currentListing(
    const std::string& directory) {
  auto cached = listings_.find(directory);
  std::optional<std::pair<int64_t, int64_t>> time = modificationTime(directory);
  if (cached != listings_.end() && cached->second && time &&
      time->first == cached->second->seconds &&
      time->second == cached->second->nanoseconds) {
    return cached->second;
  }
  std::optional<Listing> listing;
  ++listingsMade_;
  if (std::optional<std::vector<ListedEntry>> entries = listDirectoryEntries(directory)) {
    listing.emplace();
    for (const ListedEntry& entry : *entries) listing->add(entry.name, entry.type);
    if (time) {
      listing->seconds = time->first;
      listing->nanoseconds = time->second;
    }
  }
  std::optional<Listing>& slot = listings_[directory];
  slot = std::move(listing);
  return slot;
}

// The entry of `directory` that `component` names: the exact name when it
// exists, else the lowest (byte order) entry equal to it ignoring case.
// `entry` tells what was learned of it on the way.
std::optional<std::string> NameLookup::findComponent(const std::string& directory,
                                                     const std::string& component,
                                                     Entry& entry) {
  entry = Entry();
  // A regular file the kept listing names is taken at its word: whoever
  // opens it looks at what it is then, and one that went meanwhile is not
  // found by that open either.
  auto cached = listings_.find(directory);
  if (cached != listings_.end() && cached->second) {
    auto listed = cached->second->names.find(component);
    if (listed != cached->second->names.end() && listed->second == DT_REG) {
      entry.state = Entry::State::Listed;
      return component;
    }
  }
  if (::fstatat(AT_FDCWD, joinPath(directory, component).c_str(), &entry.info,
                AT_SYMLINK_NOFOLLOW) == 0) {
    entry.state = Entry::State::Present;
    return component;
  }
  // Only a missing name is known missing; a refused look tells nothing.
  bool missing = errno == ENOENT;
  std::optional<Listing>& listing = currentListing(directory);
  if (!listing) return std::nullopt;
  auto found = listing->lowestByUpper.find(upperCased(component));
  if (found == listing->lowestByUpper.end()) {
    if (missing) entry.state = Entry::State::Missing;
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> NameLookup::resolve(std::string_view name, Entry* last) {
  if (last != nullptr) *last = Entry();
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path = isSeparator(name.front()) ? "/" : "";
  bool searching = true;  // false once a component is missing
  Entry entry;
  for (const std::string& component : splitComponents(name)) {
    std::string spelled = component;
    entry = Entry();
    if (searching && component != "." && component != "..") {
      std::optional<std::string> found = findComponent(path, component, entry);
      if (found) {
        spelled = *found;
      } else {
        searching = false;
      }
    }
    path = joinPath(path, spelled);
  }
  if (isSeparator(name.back()) && path.back() != '/') {
    path += '/';
    entry = Entry();
  }
  if (last != nullptr) *last = entry;
  return path;
}

std::optional<std::vector<ListedEntry>> NameLookup::list(std::string directory) {
  // Kept under the name resolve builds for it: without a trailing "/".
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::optional<Listing>& listing = currentListing(directory);
  if (!listing) return std::nullopt;
  std::vector<ListedEntry> entries;
  entries.reserve(listing->names.size());
  for (const auto& [name, type] : listing->names) entries.push_back({name, type});
  return entries;
}

void NameLookup::remember(const std::string& path, unsigned char type) {
  size_t cut = path.rfind('/');
  std::string directory = cut == std::string::npos ? std::string()
                          : cut == 0               ? std::string("/")
                                                   : path.substr(0, cut);
  auto cached = listings_.find(directory);
  if (cached == listings_.end() || !cached->second) return;
  cached->second->add(path.substr(cut == std::string::npos ? 0 : cut + 1), type);
  // The directory changed by the run's own hand: the listing still tells
  // all, so it keeps serving.
  if (std::optional<std::pair<int64_t, int64_t>> time = modificationTime(directory)) {
    cached->second->seconds = time->first;
    cached->second->nanoseconds = time->second;
  }
}

std::optional<std::string> resolveName(std::string_view name) {
  return NameLookup().resolve(name);
}

NameParts splitLastComponent(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  if (cut == std::string_view::npos) return {std::string(), std::string(name)};
  return {std::string(name.substr(0, cut + 1)), std::string(name.substr(cut + 1))};
}

}  // namespace kestron
