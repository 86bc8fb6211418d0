#include "platform/temporary_names.h"

namespace kestron {
namespace {

// Digits only, and not too many for a number.
std::optional<int64_t> decimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::string temporaryHostPart(std::string_view hostName) {
  std::string part;
  for (char c : hostName) {
    if (c == '\0' || part.size() >= 64) break;
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    part += kept ? c : '_';
  }
  return part.empty() ? std::string("localhost") : part;
}

std::optional<TemporaryMaker> temporaryMaker(std::string_view name) {
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return std::nullopt;
  name.remove_prefix(kTemporaryPrefix.size());
  size_t serialDash = name.rfind('-');
  if (serialDash == std::string_view::npos || !decimal(name.substr(serialDash + 1))) {
    return std::nullopt;
  }
  size_t processDash = name.rfind('-', serialDash == 0 ? 0 : serialDash - 1);
  if (processDash == std::string_view::npos || processDash == 0 ||
      processDash >= serialDash) {
    return std::nullopt;
  }
  std::optional<int64_t> process =
      decimal(name.substr(processDash + 1, serialDash - processDash - 1));
  if (!process) return std::nullopt;
  return TemporaryMaker{std::string(name.substr(0, processDash)), *process};
}

}  // namespace kestron
