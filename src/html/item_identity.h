// What makes an item the same item on a later run, and the name of its
// page. An item's identity is made of its own fields, so that a file
// converted again, or a copy of it under another name, is the same item:
//   a thread     its forum, section and subject and its lowest message
//                number (a thread saved again as it grew keeps them);
//   an e-mail    its subject, sender name and address, its date and the
//                header's "Last updated" time;
//   a forum      the same, with its forum and section;
//     message
//   an article   its subject, forum, section, "Last updated" time and
//                text length;
//   a story      its subject, story date, keywords, forum and section.
// Each field is written with its length before it, so that no two lists
// of fields make the same identity.
//
// A page's name is never made of a stored string: it is the item's
// folder (t/ for threads, i/ for the single items), the 64-bit FNV-1a
// hash of the identity in 16 hexadecimal digits and ".html"; the archive's
// catalogue keeps every identity whole, and an item whose hash is taken by
// another identity gets the next free name "HASH-2.html", "HASH-3.html".
#ifndef KESTRON_HTML_ITEM_IDENTITY_H_
#define KESTRON_HTML_ITEM_IDENTITY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/item_type.h"

namespace kestron {

struct StoreHeader;
struct ThreadTable;
struct EmailItem;
struct ForumMessageItem;
struct DisplayArticleItem;
struct EnsStoryItem;

std::string threadIdentity(const StoreHeader& header, const ThreadTable& table);
std::string emailIdentity(const StoreHeader& header, const EmailItem& item);
std::string forumMessageIdentity(const StoreHeader& header, const ForumMessageItem& item);
std::string displayArticleIdentity(const StoreHeader& header,
                                   const DisplayArticleItem& item);
std::string ensStoryIdentity(const StoreHeader& header, const EnsStoryItem& item);

uint64_t identityHash(std::string_view identity);

// The page of an identity: "t/HASH.html" for a thread, "i/HASH.html" for a
// single item; the attempt after the first (0) gives "HASH-2.html", and so
// on.
std::string pageNameOf(ItemType type, std::string_view identity, int attempt);

// The attempt `page` is for the identity, or nullopt when the name is not
// one pageNameOf gives it: a name a damaged catalogue holds is taken only
// when it is the identity's own.
std::optional<int> attemptOfPage(ItemType type, std::string_view identity,
                                 std::string_view page);

// The most names tried for one identity.
inline constexpr int kPageNameAttempts = 1000;

}  // namespace kestron

#endif  // KESTRON_HTML_ITEM_IDENTITY_H_
