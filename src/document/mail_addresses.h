// How a stored name and address become a mailbox of an address header.
// A stored address that already is an Internet address (a dot-atom, "@",
// a dot-atom with a dot, in a domain other than our own) stands as it is.
// Any other address, such as a user id with digits and a comma, becomes
// the local part of an address in the reserved domain "kestron.invalid",
// which never resolves: as it is when it is a dot-atom without "=",
// otherwise as a quoted string in which '"' and '\' get a backslash and
// '=' and every byte outside printable ASCII are written as '=' and two
// hexadecimal digits. So the stored address is the local part with every
// "=XX" read back as its byte, whatever the local part's form; an empty
// address is the empty quoted string. The stored name is the display
// name: as it is when it is made of atoms, a quoted string when it is
// printable ASCII without "=?", otherwise encoded words; an empty name
// gives no display name.
#ifndef KESTRON_DOCUMENT_MAIL_ADDRESSES_H_
#define KESTRON_DOCUMENT_MAIL_ADDRESSES_H_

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
// a display name or angle brackets), appended to `out`.
void appendBareAddress(std::string_view storeAddress, std::string& out);
std::string bareAddressOf(std::string_view storeAddress);

// Adds the tokens of the mailbox (display name and "<local@domain>") to
// `field`; `after` (a comma between mailboxes) ends its last token.
void addMailbox(HeaderField& field, std::string_view storeName,
                std::string_view storeAddress, std::string_view after = {});

// The sender of an mbox "From " line: the bare address when it holds no space
// or quote, else "MAILER-DAEMON".
std::string_view envelopeSenderOf(std::string_view bareAddress);

}  // namespace kestron

#endif  // KESTRON_DOCUMENT_MAIL_ADDRESSES_H_
