// The four single-message items as one Internet mail message each (UTF-8
// text, format=flowed bodies): From, To, Cc and Bcc from the stored
// names and addresses, Subject, Date, a Message-ID made from what
// identifies the item (message_ids.h; a forum message has the ID it has
// in a thread and names its parent and its thread as a thread message
// does), the X-Kestron fields, and the text; an e-mail with several
// written parts becomes multipart/mixed with one text part each. An item
// without a sender (a display article, an ENS story) has an empty stored
// address. The renderers take the item over, as the documents do.
#ifndef KESTRON_MAIL_SINGLE_ITEM_MAIL_H_
#define KESTRON_MAIL_SINGLE_ITEM_MAIL_H_

namespace kestron {

class MailWriter;
struct DocumentSettings;
struct EmailItem;
struct ForumMessageItem;
struct DisplayArticleItem;
struct EnsStoryItem;
struct StoreHeader;

void writeEmailMail(EmailItem item, const StoreHeader& header,
                    const DocumentSettings& settings, MailWriter& mail);
void writeForumMessageMail(ForumMessageItem item, const StoreHeader& header,
                           const DocumentSettings& settings, MailWriter& mail);
void writeDisplayArticleMail(DisplayArticleItem item, const StoreHeader& header,
                             const DocumentSettings& settings, MailWriter& mail);
void writeEnsStoryMail(EnsStoryItem item, const StoreHeader& header,
                       const DocumentSettings& settings, MailWriter& mail);

}  // namespace kestron

#endif  // KESTRON_MAIL_SINGLE_ITEM_MAIL_H_
