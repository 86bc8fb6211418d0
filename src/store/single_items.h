// The four single-message items as their store files hold them behind the
// common header: an e-mail message, a forum message, a display article and
// an ENS story. Each reader decodes the item into a plain struct; the
// fields the documents never show are read over in place. An e-mail's text
// parts are left in the file until its document asks for them, one at a
// time, so an e-mail of any size holds one body at a time. Each reader
// notes the damage the item shows (store_damage.h): a field or text the
// file ends inside, a count or length below zero; it reads on as it would
// without the damage.
#ifndef KESTRON_STORE_SINGLE_ITEMS_H_
#define KESTRON_STORE_SINGLE_ITEMS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/recipient_list.h"
#include "store/store_damage.h"
#include "store/store_reader.h"

namespace kestron {

struct StoreHeader;

// The block e-mail and forum messages begin with.
struct MailBlock {
  StoreTimestamp date{};
  std::string subject;
  std::string senderName;
  std::string senderAddress;
};

struct CopyLists {
  RecipientList cc;
  RecipientList bc;
};

// One entry of an e-mail's part list.
struct MailPart {
  int32_t size = 0;
  uint8_t kind = 0;
};

// The bodies of an e-mail's text parts (kinds 0 and 5), read one after
// another in part order from where the fixed part of the e-mail ends; the
// other parts' bytes are not stepped over, so a text part is read where the
// one before it ended.
class MailTexts {
 public:
  explicit MailTexts(StoreReader& reader) : reader_(&reader) {}
  // Takes the part list and where the first text begins.
  void begin(std::vector<MailPart> parts, int64_t textsStart);
  // The body of the next text part; nullopt after the last.
  std::optional<std::string> next();
  // The same body lent where the reader's window holds it whole (see
  // StoreReader::lendText), else held in `storage`; valid until the
  // reader is used again.
  std::optional<std::span<char>> nextLent(std::string& storage);
  // How many text parts the list holds, read or not.
  size_t textPartCount() const;

 private:
  StoreReader* reader_;
  std::vector<MailPart> parts_;
  size_t nextPart_ = 0;
  int64_t position_ = 0;
};

struct EmailItem {
  explicit EmailItem(StoreReader& reader) : texts(reader) {}

  MailBlock block;
  // The first To list followed by the further one: the document shows
  // them as one list.
  RecipientList to;
  CopyLists firstCopies;
  CopyLists furtherCopies;
  MailTexts texts;
  // The texts together the file ends inside count as one cut text: they
  // have no marks between them, so nothing tells in which part the bytes
  // are missing.
  ItemDamage damage;
};

struct ForumMessageItem {
  MailBlock block;
  RecipientList to;
  // The message's number in its forum and the number it replies to (0
  // for none), as a thread record holds them; the document shows
  // neither, the mail names both.
  int32_t messageNumber = 0;
  int32_t parentNumber = 0;
  uint8_t flags = 0;
  std::string sectionName;
  std::string forumName;
  std::string text;
  ItemDamage damage;
};

struct DisplayArticleItem {
  std::string subject;
  StoreTimestamp updated{};
  // The text where the reader's window holds it, lent without a copy
  // until the reader is used again; `text` is then empty. Otherwise
  // `text` holds it and `lentText` is empty.
  std::span<char> lentText;
  std::string text;
  ItemDamage damage;
};

struct EnsStoryItem {
  std::string subject;
  StoreTimestamp storyDate{};
  std::string firstString;
  std::string secondString;
  std::string text;
  ItemDamage damage;
};

// Each reader starts with `reader` right behind the common header.
EmailItem readEmail(StoreReader& reader);
ForumMessageItem readForumMessage(StoreReader& reader);
DisplayArticleItem readDisplayArticle(StoreReader& reader, const StoreHeader& header);
EnsStoryItem readEnsStory(StoreReader& reader, const StoreHeader& header);

}  // namespace kestron

#endif  // KESTRON_STORE_SINGLE_ITEMS_H_
