// A forum thread as an mbox: every message of the thread as one mail
// message, in number order or under /TO in tree order. Each message's
// Message-ID comes from its forum, section and number (message_ids.h), so
// that it is the same wherever the message was saved; a reply names the
// parent its record names in In-Reply-To (not the message the tree
// drawing shows it under), also a parent that is not in this file, and
// References holds the thread's own ID and then the IDs from the root of
// its branch down to its parent (the root and the two nearest when there
// are more than three), the root's own parent first where it was saved
// elsewhere. A cycle of replies is cut at its lowest-numbered message.
// The thread's roots (messages that reply to none, or to a message not in
// the thread, or that head a cut cycle) carry the thread's ID first, so a
// mail reader shows the whole thread as one.
#ifndef KESTRON_MAIL_THREAD_MAILBOX_H_
#define KESTRON_MAIL_THREAD_MAILBOX_H_

namespace kestron {

class MailWriter;
class ThreadItem;
struct DocumentSettings;

// Writes the thread's messages, reading them one at a time. A record whose
// first length can no longer be read ends the mbox there, as it ends a
// document.
void writeThreadMailbox(ThreadItem& thread, const DocumentSettings& settings,
                        MailWriter& mail);

}  // namespace kestron

#endif  // KESTRON_MAIL_THREAD_MAILBOX_H_
