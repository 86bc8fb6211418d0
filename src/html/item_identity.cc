#include "html/item_identity.h"

#include "html/html_text.h"
#include "store/single_items.h"
#include "store/store_header.h"
#include "store/thread_table.h"

namespace kestron {
namespace {

// Builds an identity field by field.
class Identity {
 public:
  explicit Identity(ItemType type) { appendNumber(static_cast<int>(type), text_); }
  Identity& add(std::string_view field) {
    text_.push_back('|');
    appendNumber(static_cast<int64_t>(field.size()), text_);
    text_.push_back(':');
    text_.append(field);
    return *this;
  }
  Identity& add(int64_t number) {
    std::string digits;
    appendNumber(number, digits);
    return add(digits);
  }
  Identity& add(const StoreTimestamp& stamp) {
    return add(
        std::string_view(reinterpret_cast<const char*>(stamp.data()), stamp.size()));
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string_view folderOf(ItemType type) {
  return type == ItemType::ForumThread ? "t/" : "i/";
}

}  // namespace

std::string threadIdentity(const StoreHeader& header, const ThreadTable& table) {
  Identity identity(ItemType::ForumThread);
  identity.add(header.forumName).add(header.sectionName).add(header.subject);
  // The table is sorted: its first entry holds the lowest number.
  if (!table.messageNumber.empty()) identity.add(table.messageNumber.front());
  return identity.take();
}

std::string emailIdentity(const StoreHeader& header, const EmailItem& item) {
  Identity identity(ItemType::EmailMessage);
  identity.add(item.block.subject)
      .add(item.block.senderName)
      .add(item.block.senderAddress)
      .add(item.block.date)
      .add(header.updated);
  return identity.take();
}

std::string forumMessageIdentity(const StoreHeader& header,
                                 const ForumMessageItem& item) {
  Identity identity(ItemType::ForumMessage);
  identity.add(item.block.subject)
      .add(item.block.senderName)
      .add(item.block.senderAddress)
      .add(item.block.date)
      .add(header.updated)
      .add(item.forumName)
      .add(item.sectionName);
  return identity.take();
}

std::string displayArticleIdentity(const StoreHeader& header,
                                   const DisplayArticleItem& item) {
  Identity identity(ItemType::DisplayArticle);
  identity.add(item.subject)
      .add(header.forumName)
      .add(header.sectionName)
      .add(header.updated)
      .add(header.textLength);
  return identity.take();
}

std::string ensStoryIdentity(const StoreHeader& header, const EnsStoryItem& item) {
  Identity identity(ItemType::EnsStory);
  identity.add(item.subject)
      .add(item.storyDate)
      .add(item.firstString)
      .add(item.secondString)
      .add(header.forumName)
      .add(header.sectionName);
  return identity.take();
}

uint64_t identityHash(std::string_view identity) {
  uint64_t hash = 14695981039346656037ULL;
  for (char c : identity) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return hash;
}

std::string pageNameOf(ItemType type, std::string_view identity, int attempt) {
  std::string name(folderOf(type));
  uint64_t hash = identityHash(identity);
  for (int shift = 60; shift >= 0; shift -= 4)
    name.push_back(kHexDigits[(hash >> shift) & 15]);
  if (attempt > 0) {
    name.push_back('-');
    appendNumber(attempt + 1, name);
  }
  name.append(".html");
  return name;
}

std::optional<int> attemptOfPage(ItemType type, std::string_view identity,
                                 std::string_view page) {
  std::string first = pageNameOf(type, identity, 0);
  if (page == first) return 0;
  // "t/HASH-N.html": the same start, a number from 2 on.
  std::string_view stem = std::string_view(first).substr(0, first.size() - 5);
  if (!page.starts_with(stem) || !page.ends_with(".html")) return std::nullopt;
  std::string_view number = page.substr(stem.size(), page.size() - stem.size() - 5);
  if (number.size() < 2 || number.front() != '-' || number[1] == '0' ||
      number.size() > 5) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : number.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 2 || value > kPageNameAttempts) return std::nullopt;
  return value - 1;
}

}  // namespace kestron
