// The hidden names a document is written under before it takes its own:
// ".kestron-HOST-PROCESS-N", the host's name, the process that made it and
// a serial number. A run removes such files that processes of its host
// which no longer exist left behind (a kill that cannot be caught, a power
// failure), so the names must tell who made them; reading them back is
// the same on every system, asking whether the maker still runs is not.
#ifndef KESTRON_PLATFORM_TEMPORARY_NAMES_H_
#define KESTRON_PLATFORM_TEMPORARY_NAMES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestron {

inline constexpr std::string_view kTemporaryPrefix = ".kestron-";

// A host's name as it goes into a file name: letters, digits, ".", "-" and
// "_" kept, anything else "_", at most 64 bytes; "localhost" for none.
std::string temporaryHostPart(std::string_view hostName);

// The host and process a hidden temporary name of this program was made
// by; nullopt for any other name.
struct TemporaryMaker {
  std::string host;
  int64_t process = 0;
};
std::optional<TemporaryMaker> temporaryMaker(std::string_view name);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_TEMPORARY_NAMES_H_
