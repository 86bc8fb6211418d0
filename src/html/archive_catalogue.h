// The archive's catalogue: everything a later run needs to add its items to
// the archive and to write the index and the search data anew, one entry
// per item with its page, its identity (item_identity), its names, dates,
// message count and words (search_words), and the sender and date of each
// of its messages. A run reads
// the catalogue the folder holds, puts its own items in (an item whose
// identity is there replaces the entry, and keeps its page name), and
// writes it back whole.
//
// On disk it is a text file of lines made of fields separated by TABs:
//
//   KESTRON web archive catalogue 1
//   item     TYPE PAGE IDENTITY INPUT FORUM SECTION SUBJECT SENDER COUNT
//            FIRST LAST WORDS
//   message  ANCHOR NUMBER SENDER DATE        (one per message of the item)
//   end      ITEMS LINES CHECKSUM
//
// Every field is percent-escaped: a byte below 32, above 126 or "%" is
// written "%XX", so a field holds no TAB, no line end and no byte a text
// editor or a terminal would act on, whatever a store file held. Dates
// are the six timestamp bytes in hexadecimal; the checksum is the 64-bit
// FNV-1a hash of every byte before the end line.
//
// Reading is tolerant and trusts nothing it did not check: a line that is
// not whole and sound (a field missing or malformed, an unknown type, a
// page name that is not the one its identity gives, an identity or page
// listed before) is left out and counted, with its messages; a missing end
// line, a count or a checksum that does not match marks the catalogue
// damaged while the sound lines are kept. A file that does not begin with
// the first line above is not taken for a catalogue at all.
#ifndef KESTRON_HTML_ARCHIVE_CATALOGUE_H_
#define KESTRON_HTML_ARCHIVE_CATALOGUE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/item_type.h"
#include "store/store_reader.h"

namespace kestron {

// One message of an item, as the search lists it under a name.
struct MessageEntry {
  // The message's anchor on its page ("m501"); empty for a single item.
  std::string anchor;
  int32_t number = 0;
  std::string sender;  // stored bytes
  StoreTimestamp date{};
};

struct CatalogueEntry {
  ItemType type = ItemType::EmailMessage;
  std::string page;
  std::string identity;
  // The input file as the run named it.
  std::string inputName;
  // Stored bytes: the forum and section (empty for e-mail), the subject,
  // the sender (a thread's first message's).
  std::string forum;
  std::string section;
  std::string subject;
  std::string sender;
  int32_t messageCount = 1;
  // A single item's date is both; a thread's are the earliest and the
  // latest real dates of its messages (zeros when it has none).
  StoreTimestamp firstDate{};
  StoreTimestamp lastDate{};
  // The item's distinct folded words separated by blanks (search_words),
  // UTF-8: those of its names, addresses and bodies.
  std::string words;
  std::vector<MessageEntry> messages;
};

class Catalogue {
 public:
  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  // The page for an item of `identity`: the one the catalogue gives it, or
  // the first name of it that no other identity holds; empty when every
  // attempt is taken.
  std::string pageFor(ItemType type, std::string_view identity) const;
  // Puts `entry` in, in the place of the entry of the same identity. Its
  // page must be one pageFor gives; false, with nothing changed, when that
  // page is held by another identity.
  bool put(CatalogueEntry entry);
  // The entry of `identity`, or null.
  const CatalogueEntry* find(std::string_view identity) const;

 private:
  std::vector<CatalogueEntry> entries_;
  std::unordered_map<std::string, size_t> byIdentity_;
  std::unordered_map<std::string, size_t> byPage_;
};

inline constexpr std::string_view kCatalogueFirstLine = "KESTRON web archive catalogue 1";

std::string catalogueText(const Catalogue& catalogue);

enum class CatalogueState {
  Sound,
  // Some lines or the end were not sound: the catalogue holds the sound
  // lines.
  Damaged,
  // Not a catalogue of this program (or of a later version of it): the
  // catalogue read is empty.
  Foreign,
};

struct CatalogueReading {
  CatalogueState state = CatalogueState::Sound;
  Catalogue catalogue;
  // Item and message lines left out, and the first line (from 1) that was
  // not sound: a line left out, or the end line found wanting or missing.
  int64_t linesLeftOut = 0;
  int64_t firstBadLine = 0;
};

CatalogueReading readCatalogue(std::string_view text);

}  // namespace kestron

#endif  // KESTRON_HTML_ARCHIVE_CATALOGUE_H_
