// Quoted-printable lines for a body part whose lines do not all fit in
// the 998 octets 8bit allows: each line is encoded on its own, cut into
// lines of at most 76 characters with a soft break ("=" at the end) between
// them; "=", bytes outside printable ASCII and a space or TAB at a line's
// end are written as "=" and two hexadecimal digits, and so is the first
// byte of a written line that would begin with "From " behind any number
// of ">" (=46 or =3E): no line then needs the mbox quoting, whose ">" the
// readers of the decoded text would keep.
#ifndef KESTRON_MAIL_QUOTED_PRINTABLE_H_
#define KESTRON_MAIL_QUOTED_PRINTABLE_H_

#include <string>
#include <string_view>

namespace kestron {

inline constexpr size_t kQuotedPrintableWidth = 76;

// Appends the encoded lines of `lines` (each ended by LF), each ended by LF.
void appendQuotedPrintable(std::string_view lines, std::string& out);

}  // namespace kestron

#endif  // KESTRON_MAIL_QUOTED_PRINTABLE_H_
