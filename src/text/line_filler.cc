#include "text/line_filler.h"

namespace kestron {

std::string nextLine(std::string_view body, int32_t width, int32_t tabWidth,
                     int32_t& remaining) {
  (void)body; (void)width; (void)tabWidth;
  remaining = 0;
  return {};
}

}  // namespace kestron
