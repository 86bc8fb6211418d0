#include "mail/mail_body.h"

#include <algorithm>
#include <utility>

#include "mail/mail_writer.h"
#include "mail/quoted_printable.h"
#include "text/flowed_lines.h"
#include "text/markup_codes.h"

namespace kestron {
namespace {

// The longest line 8bit allows, its line end not counted.
constexpr size_t kLongest8bitLine = 998;

// Filled lines are at most 132 characters, each of at most three bytes,
// and the blanks their break used up: only stored lines can be too long.
bool fits8bit(std::string_view lines, bool flowed, bool inMultipart) {
  if (inMultipart && lines.find(kPartBoundary) != std::string_view::npos) {
    return false;
  }
  if (flowed) return true;
  size_t lineStart = 0;
  while (lineStart < lines.size()) {
    size_t end = lines.find('\n', lineStart);
    if (end == std::string_view::npos) end = lines.size();
    if (end - lineStart > kLongest8bitLine) return false;
    lineStart = end + 1;
  }
  return true;
}

}  // namespace

int16_t MailBodyRenderer::readBody(std::string& body) {
  // The bytes 0 the body holds before the markup step adds its own.
  storedNuls_.clear();
  findStoredNuls(body, storedNuls_);
  text_ = splitMessageText(std::move(body));
  int16_t width = resolveMarkupCodes(text_, settings_);
  // The chunks are one body here: the cut between them is no line end.
  if (!text_.chunk2.empty()) text_.chunk1.append(text_.chunk2);
  return width;
}

void MailBodyRenderer::render(std::string& body, BodyPart& part, bool inMultipart) {
  makeLines(readBody(body), body, part, inMultipart);
}

void MailBodyRenderer::makeLines(int16_t width, std::string& body, BodyPart& part,
                                 bool inMultipart) {
  makeLinesOf(text_.chunk1, width, part, inMultipart);
  body.swap(text_.chunk1);
}

void MailBodyRenderer::makeLinesOf(std::string_view text, int16_t width, BodyPart& part,
                                   bool inMultipart) {
  part.flowed = width != 0;
  part.toFill = false;
  std::string_view plain;
  if (part.flowed) {
    size_t end = putFlowedLines(text, width, settings_.tabWidth, scratch_, room_, 0, "\n",
                                storedNuls_);
    plain = std::string_view(room_).substr(0, end);
  } else {
    stored_.clear();
    appendStoredLines(text, stored_, storedNuls_);
    plain = stored_;
  }
  part.quotedPrintable = !fits8bit(plain, part.flowed, inMultipart);
  part.lines = plain;
  if (part.quotedPrintable) {
    encoded_.clear();
    appendQuotedPrintable(plain, encoded_);
    part.lines = encoded_;
  }
}

void MailBodyRenderer::renderSingle(std::string& body, BodyPart& part) {
  width_ = readBody(body);
  // Stored lines are looked at for their length; filled lines are left to
  // be made.
  if (width_ == 0) {
    makeLines(width_, body, part, false);
    return;
  }
  part.flowed = true;
  part.quotedPrintable = false;
  part.toFill = true;
  part.lines = {};
}

void MailBodyRenderer::writeLines(std::string& body, const BodyPart& part,
                                  MailWriter& mail) {
  if (!part.toFill) {
    mail.lines(part.lines, part.mayBeQuoted());
    return;
  }
  mail.flowedLines(text_.chunk1, width_, settings_.tabWidth, scratch_, room_,
                   storedNuls_);
  body.swap(text_.chunk1);
}

// The body's chunks stand one behind the other where it lies, as readBody
// joins them.
void MailBodyRenderer::renderLent(std::span<char> body, BodyPart& part) {
  lent_ = body.first(std::min(body.size(), static_cast<size_t>(kLargestBody)));
  changes_.clear();
  storedNuls_.clear();
  findStoredNuls({lent_.data(), lent_.size()}, storedNuls_);
  width_ =
      resolveMarkupCodesInPlace(lent_.data(), lent_.size(), settings_, &changes_).width;
  if (width_ == 0) {
    makeLinesOf({lent_.data(), lent_.size()}, 0, part, false);
    giveBackLent();
    return;
  }
  part.flowed = true;
  part.quotedPrintable = false;
  part.toFill = true;
  part.lines = {};
}

void MailBodyRenderer::writeLentLines(const BodyPart& part, MailWriter& mail) {
  if (!part.toFill) {
    mail.lines(part.lines, part.mayBeQuoted());
    return;
  }
  mail.flowedLines({lent_.data(), lent_.size()}, width_, settings_.tabWidth, scratch_,
                   room_, storedNuls_);
  giveBackLent();
}

void MailBodyRenderer::giveBackLent() {
  for (const MarkupChange& change : changes_) lent_[change.at] = change.byte;
  changes_.clear();
  lent_ = {};
}

void appendPartFields(const BodyPart& part, std::string& out) {
  out.append(part.flowed ? "Content-Type: text/plain; charset=utf-8; format=flowed; "
                           "delsp=yes\n"
                         : "Content-Type: text/plain; charset=utf-8\n");
  out.append(part.quotedPrintable ? "Content-Transfer-Encoding: quoted-printable\n"
                                  : "Content-Transfer-Encoding: 8bit\n");
}

}  // namespace kestron
