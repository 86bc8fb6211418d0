#include "html/archive_catalogue.h"

#include <array>
#include <optional>
#include <utility>

#include "html/html_text.h"
#include "html/item_identity.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr size_t kItemFields = 13;
constexpr size_t kMessageFields = 5;
constexpr size_t kEndFields = 4;

uint64_t checksumOf(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return hash;
}

// The bytes a field holds as they are: printable ASCII but "%".
constexpr std::array<bool, 256> plainFieldBytes() {
  std::array<bool, 256> plain{};
  for (int c = 32; c < 127; ++c) plain[static_cast<size_t>(c)] = true;
  plain['%'] = false;
  return plain;
}
constexpr std::array<bool, 256> kPlainField = plainFieldBytes();

void appendField(std::string_view bytes, std::string& out) {
  out.push_back('\t');
  size_t plainStart = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<uint8_t>(bytes[i]);
    if (kPlainField[byte]) continue;
    out.append(bytes.substr(plainStart, i - plainStart));
    char escaped[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    out.append(escaped, 3);
    plainStart = i + 1;
  }
  out.append(bytes.substr(plainStart));
}

void appendNumberField(int64_t number, std::string& out) {
  std::string digits;
  appendNumber(number, digits);
  appendField(digits, out);
}

void appendStampField(const StoreTimestamp& stamp, std::string& out) {
  std::string hex;
  for (uint8_t byte : stamp) {
    hex.push_back(kHexDigits[byte >> 4]);
    hex.push_back(kHexDigits[byte & 15]);
  }
  appendField(hex, out);
}

void appendHex64(uint64_t value, std::string& out) {
  std::string hex;
  for (int shift = 60; shift >= 0; shift -= 4)
    hex.push_back(kHexDigits[(value >> shift) & 15]);
  appendField(hex, out);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of one escaped field; nullopt when it is not one appendField
// writes.
std::optional<std::string> decodeField(std::string_view field) {
  std::string bytes;
  bytes.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    auto byte = static_cast<uint8_t>(field[i]);
    if (byte < 32 || byte >= 127) return std::nullopt;
    if (field[i] != '%') {
      bytes.push_back(field[i]);
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    int high = hexValue(field[i + 1]);
    int low = hexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

std::optional<int64_t> decodeNumber(std::string_view field, int64_t lowest,
                                    int64_t highest) {
  bool negative = field.starts_with('-');
  std::string_view digits = negative ? field.substr(1) : field;
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<StoreTimestamp> decodeStamp(std::string_view field) {
  StoreTimestamp stamp{};
  if (field.size() != 2 * stamp.size()) return std::nullopt;
  for (size_t i = 0; i < stamp.size(); ++i) {
    int high = hexValue(field[2 * i]);
    int low = hexValue(field[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    stamp[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return stamp;
}

std::optional<uint64_t> decodeHex64(std::string_view field) {
  if (field.size() != 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : field) {
    int digit = hexValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint64_t>(digit);
  }
  return value;
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

bool isItemType(int64_t code) {
  return code >= 1 && code <= kItemTypeCount &&
         isValidItemType(static_cast<uint8_t>(code));
}

// An item line, decoded and checked; its messages follow.
std::optional<CatalogueEntry> decodeItem(const std::vector<std::string_view>& fields) {
  if (fields.size() != kItemFields) return std::nullopt;
  std::optional<int64_t> type = decodeNumber(fields[1], 1, kItemTypeCount);
  if (!type || !isItemType(*type)) return std::nullopt;
  CatalogueEntry entry;
  entry.type = static_cast<ItemType>(*type);
  std::string* texts[] = {&entry.page,    &entry.identity, &entry.inputName, &entry.forum,
                          &entry.section, &entry.subject,  &entry.sender};
  for (size_t i = 0; i < std::size(texts); ++i) {
    std::optional<std::string> text = decodeField(fields[2 + i]);
    if (!text) return std::nullopt;
    *texts[i] = std::move(*text);
  }
  if (!attemptOfPage(entry.type, entry.identity, entry.page)) return std::nullopt;
  bool thread = entry.type == ItemType::ForumThread;
  std::optional<int64_t> count =
      decodeNumber(fields[9], thread ? 0 : 1, thread ? kMaximumThreadMessages : 1);
  std::optional<StoreTimestamp> first = decodeStamp(fields[10]);
  std::optional<StoreTimestamp> last = decodeStamp(fields[11]);
  std::optional<std::string> words = decodeField(fields[12]);
  if (!count || !first || !last || !words) return std::nullopt;
  entry.messageCount = static_cast<int32_t>(*count);
  entry.firstDate = *first;
  entry.lastDate = *last;
  entry.words = std::move(*words);
  return entry;
}

std::optional<MessageEntry> decodeMessage(const std::vector<std::string_view>& fields,
                                          const CatalogueEntry& item) {
  if (fields.size() != kMessageFields) return std::nullopt;
  MessageEntry entry;
  std::optional<std::string> anchor = decodeField(fields[1]);
  std::optional<int64_t> number = decodeNumber(fields[2], INT32_MIN, INT32_MAX);
  std::optional<std::string> sender = decodeField(fields[3]);
  std::optional<StoreTimestamp> date = decodeStamp(fields[4]);
  if (!anchor || !number || !sender || !date) return std::nullopt;
  entry.number = static_cast<int32_t>(*number);
  // An anchor is the one the page gives the message, never a stored text.
  std::string expected;
  if (item.type == ItemType::ForumThread) {
    expected = "m";
    appendNumber(entry.number, expected);
  }
  if (*anchor != expected) return std::nullopt;
  if (item.messages.size() >= static_cast<size_t>(std::max(item.messageCount, 1))) {
    return std::nullopt;
  }
  entry.anchor = std::move(*anchor);
  entry.sender = std::move(*sender);
  entry.date = *date;
  return entry;
}

}  // namespace

const CatalogueEntry* Catalogue::find(std::string_view identity) const {
  auto at = byIdentity_.find(std::string(identity));
  return at == byIdentity_.end() ? nullptr : &entries_[at->second];
}

std::string Catalogue::pageFor(ItemType type, std::string_view identity) const {
  if (const CatalogueEntry* entry = find(identity)) return entry->page;
  for (int attempt = 0; attempt < kPageNameAttempts; ++attempt) {
    std::string page = pageNameOf(type, identity, attempt);
    if (byPage_.find(page) == byPage_.end()) return page;
  }
  return {};
}

bool Catalogue::put(CatalogueEntry entry) {
  auto page = byPage_.find(entry.page);
  auto same = byIdentity_.find(entry.identity);
  if (page != byPage_.end() &&
      (same == byIdentity_.end() || page->second != same->second)) {
    return false;
  }
  if (same != byIdentity_.end()) {
    CatalogueEntry& old = entries_[same->second];
    if (old.page != entry.page) {
      byPage_.erase(old.page);
      byPage_.emplace(entry.page, same->second);
    }
    old = std::move(entry);
    return true;
  }
  size_t index = entries_.size();
  byIdentity_.emplace(entry.identity, index);
  byPage_.emplace(entry.page, index);
  entries_.push_back(std::move(entry));
  return true;
}

std::string catalogueText(const Catalogue& catalogue) {
  std::string out(kCatalogueFirstLine);
  out.push_back('\n');
  int64_t lines = 0;
  for (const CatalogueEntry& entry : catalogue.entries()) {
    out.append("item");
    appendNumberField(static_cast<int>(entry.type), out);
    for (const std::string* text :
         {&entry.page, &entry.identity, &entry.inputName, &entry.forum, &entry.section,
          &entry.subject, &entry.sender}) {
      appendField(*text, out);
    }
    appendNumberField(entry.messageCount, out);
    appendStampField(entry.firstDate, out);
    appendStampField(entry.lastDate, out);
    appendField(entry.words, out);
    out.push_back('\n');
    for (const MessageEntry& message : entry.messages) {
      out.append("message");
      appendField(message.anchor, out);
      appendNumberField(message.number, out);
      appendField(message.sender, out);
      appendStampField(message.date, out);
      out.push_back('\n');
    }
    lines += 1 + static_cast<int64_t>(entry.messages.size());
  }
  uint64_t checksum = checksumOf(out);
  out.append("end");
  appendNumberField(static_cast<int64_t>(catalogue.entries().size()), out);
  appendNumberField(lines, out);
  appendHex64(checksum, out);
  out.push_back('\n');
  return out;
}

CatalogueReading readCatalogue(std::string_view text) {
  CatalogueReading reading;
  auto lineEnd = text.find('\n');
  std::string_view first = text.substr(0, lineEnd);
  if (first.ends_with('\r')) first.remove_suffix(1);
  if (first != kCatalogueFirstLine) {
    reading.state = CatalogueState::Foreign;
    reading.firstBadLine = 1;
    return reading;
  }
  auto markBad = [&reading](int64_t lineNumber) {
    reading.state = CatalogueState::Damaged;
    if (reading.firstBadLine == 0) reading.firstBadLine = lineNumber;
  };
  size_t at = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
  int64_t lineNumber = 1;
  bool ended = false;
  // The item whose messages follow; none after a line left out.
  std::optional<CatalogueEntry> item;
  int64_t lines = 0;
  auto finishItem = [&]() {
    if (item && !reading.catalogue.put(std::move(*item))) {
      ++reading.linesLeftOut;
      markBad(lineNumber);
    }
    item.reset();
  };
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    bool whole = end != std::string_view::npos;
    std::string_view line = text.substr(at, whole ? end - at : std::string_view::npos);
    size_t lineStart = at;
    at = whole ? end + 1 : text.size();
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (ended) {
      // Nothing may follow the end line.
      ++reading.linesLeftOut;
      markBad(lineNumber);
      continue;
    }
    std::vector<std::string_view> fields = fieldsOf(line);
    if (fields[0] == "item" && whole) {
      finishItem();
      item = decodeItem(fields);
      if (item && (reading.catalogue.find(item->identity) != nullptr)) item.reset();
      if (!item) {
        ++reading.linesLeftOut;
        markBad(lineNumber);
      } else {
        ++lines;
      }
      continue;
    }
    if (fields[0] == "message" && whole) {
      std::optional<MessageEntry> message;
      if (item) message = decodeMessage(fields, *item);
      if (!message) {
        ++reading.linesLeftOut;
        markBad(lineNumber);
        continue;
      }
      item->messages.push_back(std::move(*message));
      ++lines;
      continue;
    }
    if (fields[0] == "end" && whole && fields.size() == kEndFields) {
      finishItem();
      ended = true;
      std::optional<int64_t> items = decodeNumber(fields[1], 0, INT32_MAX);
      std::optional<int64_t> counted = decodeNumber(fields[2], 0, INT64_MAX / 2);
      std::optional<uint64_t> checksum = decodeHex64(fields[3]);
      bool matches = items && counted && checksum &&
                     *items == static_cast<int64_t>(reading.catalogue.entries().size()) &&
                     *counted == lines && reading.linesLeftOut == 0 &&
                     *checksum == checksumOf(text.substr(0, lineStart));
      if (!matches) markBad(lineNumber);
      continue;
    }
    // A line of no known kind, or the last line cut short.
    ++reading.linesLeftOut;
    markBad(lineNumber);
  }
  finishItem();
  if (!ended) markBad(lineNumber + 1);
  return reading;
}

}  // namespace kestron
