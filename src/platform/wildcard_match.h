// Matching of a file name against a pattern with "*" (any run of
// characters) and "?" (any one character), ignoring ASCII case.
#ifndef KESTRON_PLATFORM_WILDCARD_MATCH_H_
#define KESTRON_PLATFORM_WILDCARD_MATCH_H_

#include <string_view>

namespace kestron {

bool hasWildcard(std::string_view name);
bool wildcardMatch(std::string_view pattern, std::string_view name);
// ASCII upper case; other bytes unchanged.
char upperAscii(char c);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kestron

#endif  // KESTRON_PLATFORM_WILDCARD_MATCH_H_
