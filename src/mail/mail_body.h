// One text part of a mail message: the body goes through the markup step
// and the filler as in a document (unfilled under /C0) and comes out as
// UTF-8 lines, format=flowed when filled, with the Content-Type and
// Content-Transfer-Encoding that fit it: 8bit when every line fits in 998
// octets and none could be taken for a part boundary, quoted-printable
// otherwise.
#ifndef KESTRON_MAIL_MAIL_BODY_H_
#define KESTRON_MAIL_MAIL_BODY_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/markup_codes.h"
#include "text/message_text.h"

namespace kestron {

class MailWriter;

// The boundary of a multipart message. It begins with "=_", which no
// quoted-printable line holds; a part whose lines hold it is sent
// quoted-printable.
inline constexpr std::string_view kPartBoundary = "=_kestron_part_boundary";

struct BodyPart {
  // The encoded lines, each ended by LF, held by the renderer until it
  // renders the next body.
  std::string_view lines;
  bool flowed = false;
  bool quotedPrintable = false;
  // Set when the lines are still to be filled: writeLines fills them
  // straight into the mail.
  bool toFill = false;

  // Space-stuffed flowed lines never begin with "From " or ">", nor do
  // quoted-printable ones, which write such a line's first byte as "=XX".
  bool mayBeQuoted() const { return !flowed && !quotedPrintable; }
};

class MailBodyRenderer {
 public:
  explicit MailBodyRenderer(const TextSettings& settings) : settings_(settings) {}
  // Renders `body` into `part`, one of the parts of a multipart message
  // when `inMultipart`. The markup step resolves the body in place; its
  // storage stays the caller's.
  void render(std::string& body, BodyPart& part, bool inMultipart = false);
  // Renders `body` as the one part of a message, leaving filled lines to
  // writeLines: they need no look once made (they fit 8bit, and a part
  // boundary matters only in a multipart), so they go to the mail as the
  // filler makes them.
  void renderSingle(std::string& body, BodyPart& part);
  // Writes the lines of the part just rendered into `mail`, and gives the
  // body's storage back to `body`.
  void writeLines(std::string& body, const BodyPart& part, MailWriter& mail);
  // renderSingle for a body lent from elsewhere (a store file's window),
  // which is not copied: the markup step resolves it where it lies, and
  // writeLentLines (to be called before the body is used again) writes
  // its lines and puts every byte the step changed back.
  void renderLent(std::span<char> body, BodyPart& part);
  void writeLentLines(const BodyPart& part, MailWriter& mail);

 private:
  // Splits `body` into text_ with its markup resolved; returns the width
  // to fill at, 0 for stored lines.
  int16_t readBody(std::string& body);
  // Makes the lines of the body read, at `width` (0: the stored lines),
  // into `part`, and gives the body's storage back to `body`.
  void makeLines(int16_t width, std::string& body, BodyPart& part, bool inMultipart);
  // Makes the lines of `text` at `width` into `part`.
  void makeLinesOf(std::string_view text, int16_t width, BodyPart& part,
                   bool inMultipart);
  // Puts the bytes of the lent body the markup step changed back.
  void giveBackLent();

  TextSettings settings_;
  MessageText text_;
  int16_t width_ = 0;
  std::string scratch_;
  // Filled lines are written into room kept from body to body.
  std::string room_;
  std::string stored_;
  std::string encoded_;
  // A lent body, and the bytes of it the markup step changed.
  std::span<char> lent_;
  std::vector<MarkupChange> changes_;
  // Where the body being rendered holds bytes 0 of its own.
  std::vector<uint32_t> storedNuls_;
};

// Appends the Content-Type and Content-Transfer-Encoding fields of `part`.
void appendPartFields(const BodyPart& part, std::string& out);

}  // namespace kestron

#endif  // KESTRON_MAIL_MAIL_BODY_H_
