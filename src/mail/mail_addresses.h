// How a stored name and address become an entry of an address header.
// A stored address that already is an Internet address (a dot-atom, "@",
// a dot-atom with a dot, in a domain other than our own in any case, and
// without "=?", which a reader would decode as an encoded word) stands as
// it is. Any other address, such as a user id with digits and a comma,
// becomes the local part of an address in the reserved domain
// "kestron.invalid", which never resolves: every byte of it that is atom
// text stands as it is, '=' and every other byte (a dot, a comma, a
// blank, a byte outside ASCII) is written as '=' and two hexadecimal
// digits, so the local part is one atom that no reader quotes or drops,
// and the stored address is the local part with every "=XX" read back as
// its byte. The stored name is the display name: as it is when it is made
// of atoms, a quoted string when it is printable ASCII without "=?",
// otherwise encoded words; an empty name gives the address alone. An
// empty address has no address to write: the entry is a group of the
// stored name without members ("All:;"), which readers show by its name;
// with an empty name too the group's name is the empty quoted string.
#ifndef KESTRON_MAIL_MAIL_ADDRESSES_H_
#define KESTRON_MAIL_MAIL_ADDRESSES_H_

#include <string>
#include <string_view>

namespace kestron {

class HeaderField;

inline constexpr std::string_view kMappedDomain = "kestron.invalid";

// True for letters, digits and the signs a dot-atom allows.
bool isAtomText(char c);
// Runs of atom text joined by single dots.
bool isDotAtom(std::string_view text);

// The bare address of a stored address (local part, "@", domain, without
// a display name or angle brackets), appended to `out`; nothing for an
// empty one.
void appendBareAddress(std::string_view storeAddress, std::string& out);
std::string bareAddressOf(std::string_view storeAddress);

// Adds the tokens of the entry (display name and "<local@domain>", or the
// group of an empty address) to `field`; `after` (a comma between
// entries) ends its last token.
void addMailbox(HeaderField& field, std::string_view storeName,
                std::string_view storeAddress, std::string_view after = {});

// The sender of an mbox "From " line: the bare address when there is one
// and it holds no space or quote, else "MAILER-DAEMON".
std::string_view envelopeSenderOf(std::string_view bareAddress);

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_ADDRESSES_H_
