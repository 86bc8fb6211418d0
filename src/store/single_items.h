// The four single-message items as their store files hold them behind the
// common header: an e-mail message, a forum message, a display article and
// an ENS story. Each reader decodes the whole item into a plain struct; the
// fields the documents never show are read over in place.
#ifndef KESTRON_STORE_SINGLE_ITEMS_H_
#define KESTRON_STORE_SINGLE_ITEMS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "store/recipient_list.h"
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

struct EmailItem {
  MailBlock block;
  // The first To list followed by the further one: the document shows
  // them as one list.
  RecipientList to;
  CopyLists firstCopies;
  CopyLists furtherCopies;
  // The bodies of the text parts (kinds 0 and 5), in part order.
  std::vector<std::string> texts;
};

struct ForumMessageItem {
  MailBlock block;
  RecipientList to;
  uint8_t flags = 0;
  std::string sectionName;
  std::string forumName;
  std::string text;
};

struct DisplayArticleItem {
  std::string subject;
  StoreTimestamp updated{};
  std::string text;
};

struct EnsStoryItem {
  std::string subject;
  StoreTimestamp storyDate{};
  std::string firstString;
  std::string secondString;
  std::string text;
};

// Each reader starts with `reader` right behind the common header.
EmailItem readEmail(StoreReader& reader);
ForumMessageItem readForumMessage(StoreReader& reader);
DisplayArticleItem readDisplayArticle(StoreReader& reader,
                                      const StoreHeader& header);
EnsStoryItem readEnsStory(StoreReader& reader, const StoreHeader& header);

}  // namespace kestron

#endif  // KESTRON_STORE_SINGLE_ITEMS_H_
