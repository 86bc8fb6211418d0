// The line filler cuts a message body into lines of at most `width`
// columns: it breaks at blanks, ends a line at every LF, expands TABs to
// stops every `tabWidth` columns, gives NUL markers no column, and cuts a
// word longer than the line at the line's end. Each call looks only at a
// window of the body as long as a line.
#ifndef KESTRON_TEXT_LINE_FILLER_H_
#define KESTRON_TEXT_LINE_FILLER_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestron {

// Returns the next line, trailing blanks removed, and lowers `remaining`
// (body bytes not yet used; N before the first call) by what it used.
std::string nextLine(std::string_view body, int32_t width, int32_t tabWidth,
                     int32_t& remaining);

}  // namespace kestron

#endif  // KESTRON_TEXT_LINE_FILLER_H_
