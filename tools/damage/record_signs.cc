#include "record_signs.h"

namespace kestron::damage {
namespace {

constexpr SignInfo kThreadSigns[kThreadSignCount] = {
    {"header length short", "header length below 36", Trust::kFormat},
    {"header length mismatch", "header length not 36 plus its four strings",
     Trust::kFormat},
    {"string past header", "the four strings end behind the flags byte", Trust::kFormat},
    {"head past end", "header or text length field past the file's end", Trust::kFormat},
    {"text length negative", "text length with the top bit set", Trust::kFormat},
    {"text past end", "text runs past the file's end", Trust::kFormat},
    {"number not positive", "message number 0 or below", Trust::kFormat},
    {"parent negative", "reply-to number below 0", Trust::kFormat},
    {"parent is self", "reply-to number equal to its own", Trust::kFormat},
    {"time out of range", "second or minute above 59, hour above 23", Trust::kMeaning},
    {"date out of range", "day above 31, month above 12", Trust::kMeaning},
    {"day or month zero", "day or month 0, the timestamp not all zero", Trust::kNone},
    {"parent above", "reply-to number above its own", Trust::kNone},
    {"flags unknown bits", "flag bits other than 4 set", Trust::kNone},
    {"unused bytes set", "the 15 unused header bytes not all 0", Trust::kNone},
    {"control in name", "a byte below 32 in a name or address", Trust::kNone},
};

constexpr SignInfo kMailSigns[kMailSignCount] = {
    {"head past end", "a field before the part texts past the file's end",
     Trust::kFormat},
    {"count negative", "a 16-bit recipient count below 0", Trust::kMeaning},
    {"part size negative", "a text part's size below 0", Trust::kFormat},
    {"part size above limit", "a text part's size above 65,534", Trust::kNone},
    {"texts past end", "the part texts end behind the file's end", Trust::kFormat},
    {"trailing bytes", "bytes behind the last part text", Trust::kNone},
    {"count large", "a 16-bit recipient count above 255", Trust::kNone},
    {"part kind unknown", "a part kind above 5", Trust::kNone},
    {"no text part", "no part of kind 0 or 5", Trust::kNone},
    {"date out of range", "the mail date's fields out of range (0 allowed)",
     Trust::kMeaning},
    {"control in subject", "a byte below 32 in subject, sender or address", Trust::kNone},
};

bool timeOutOfRange(const std::array<uint8_t, 6>& s) {
  return s[0] > 59 || s[1] > 59 || s[2] > 23;
}

bool dateOutOfRange(const std::array<uint8_t, 6>& s) { return s[3] > 31 || s[4] > 12; }

bool trusted(Trust sign, Trust least) {
  return static_cast<int>(sign) <= static_cast<int>(least);
}

}  // namespace

const char* trustName(Trust trust) {
  switch (trust) {
    case Trust::kFormat:
      return "format";
    case Trust::kMeaning:
      return "meaning";
    case Trust::kNone:
      return "no";
  }
  return "";
}

const SignInfo& threadSignInfo(int sign) { return kThreadSigns[sign]; }
const SignInfo& mailSignInfo(int sign) { return kMailSigns[sign]; }

uint32_t trustedThreadSigns(Trust least) {
  uint32_t bits = 0;
  for (int s = 0; s < kThreadSignCount; ++s) {
    if (trusted(kThreadSigns[s].trust, least)) bits |= 1u << s;
  }
  return bits;
}

uint32_t trustedMailSigns(Trust least) {
  uint32_t bits = 0;
  for (int s = 0; s < kMailSignCount; ++s) {
    if (trusted(kMailSigns[s].trust, least)) bits |= 1u << s;
  }
  return bits;
}

uint32_t threadRecordSigns(const Bytes& file, size_t at) {
  uint32_t signs = 0;
  auto set = [&](int sign) { signs |= 1u << sign; };
  const size_t size = file.size();
  const int16_t headerLength = file.i16(at);
  const int32_t number = file.i32(at + 2);
  const int32_t parent = file.i32(at + 6);

  size_t p = at + 31;
  int strings = 0;
  bool control = false;
  for (int i = 0; i < 4; ++i) {
    uint8_t n = file.u8(p);
    strings += n;
    for (size_t j = 1; j <= n; ++j) {
      if (file.u8(p + j) < 32) control = true;
    }
    p += 1 + n;
  }
  const size_t flagsAt = p;

  if (headerLength < 36) set(kHeaderLengthShort);
  if (headerLength != 36 + strings) set(kHeaderLengthMismatch);
  if (headerLength >= 36 && flagsAt > at + static_cast<size_t>(headerLength) - 1) {
    set(kStringPastHeader);
  }
  size_t textField =
      headerLength >= 0 ? at + static_cast<size_t>(headerLength) : flagsAt + 1;
  if (textField + 2 > size || flagsAt + 3 > size) set(kHeadPastEnd);
  int16_t textLength = file.i16(textField);
  if (textLength < 0) {
    set(kTextLengthNegative);
  } else if (textField + 2 + static_cast<size_t>(textLength) > size) {
    set(kTextPastEnd);
  }
  if (number <= 0) set(kNumberNotPositive);
  if (parent < 0) set(kParentNegative);
  if (parent == number) set(kParentIsSelf);
  if (parent > number) set(kParentAbove);

  std::array<uint8_t, 6> posted = file.stamp(at + 19);
  if (timeOutOfRange(posted)) set(kTimeOutOfRange);
  if (dateOutOfRange(posted)) set(kDateOutOfRange);
  bool allZero = true;
  for (uint8_t b : posted) allZero = allZero && b == 0;
  if (!allZero && (posted[3] == 0 || posted[4] == 0)) set(kDayOrMonthZero);

  if ((file.u8(flagsAt) & ~4) != 0) set(kFlagsUnknownBits);
  bool unused = false;
  for (size_t i = 10; i < 19; ++i) unused = unused || file.u8(at + i) != 0;
  for (size_t i = 25; i < 31; ++i) unused = unused || file.u8(at + i) != 0;
  if (unused) set(kUnusedBytesSet);
  if (control) set(kControlInName);
  return signs;
}

size_t statedRecordLength(const Bytes& file, size_t at) {
  int16_t headerLength = file.i16(at);
  if (headerLength < 0) return 0;
  int16_t textLength = file.i16(at + static_cast<size_t>(headerLength));
  if (textLength < 0) return 0;
  return static_cast<size_t>(headerLength) + 2 + static_cast<size_t>(textLength);
}

PlainScan plainScan(const Bytes& file) {
  PlainScan scan;
  const size_t size = file.size();
  size_t at = walkHeader(file).end;
  int16_t preamble = file.i16(at);
  if (preamble < 0) {
    scan.preambleNegative = true;
    scan.end = at;
    return scan;
  }
  at += 2 + static_cast<size_t>(preamble);
  if (at > size) scan.preamblePastEnd = true;
  while (at + 2 <= size) {
    scan.positions.push_back(at);
    size_t length = statedRecordLength(file, at);
    if (length == 0) {
      scan.stoppedOnLength = true;
      break;
    }
    size_t next = at + length;
    if (next + 1 >= size) {
      at = next;
      break;
    }
    at = next;
  }
  scan.end = at;
  return scan;
}

uint32_t mailSigns(const Bytes& file) {
  uint32_t signs = 0;
  auto set = [&](int sign) { signs |= 1u << sign; };
  MailLayout layout = walkMail(file);
  if (layout.headPastEnd || layout.textsStart > file.size()) set(kMailHeadPastEnd);
  for (Span count : layout.counts16) {
    int16_t value = file.i16(count.begin);
    if (value < 0) set(kMailCountNegative);
    if (value > 255) set(kMailCountLarge);
  }
  size_t texts = 0;
  bool anyText = false;
  for (const MailPartLayout& part : layout.parts) {
    if (part.kind > 5) set(kMailPartKindUnknown);
    if (!isTextPart(part.kind)) continue;
    anyText = true;
    if (part.size < 0) set(kMailPartSizeNegative);
    if (part.size > 65534) set(kMailPartSizeAbove);
    if (part.size > 0) texts += static_cast<size_t>(part.size);
  }
  if (!anyText) set(kMailNoTextPart);
  if (layout.textsStart <= file.size()) {
    if (layout.textsStart + texts > file.size()) set(kMailTextsPastEnd);
    if (layout.textsStart + texts < file.size()) set(kMailTrailingBytes);
  }
  std::array<uint8_t, 6> date = file.stamp(layout.date);
  if (timeOutOfRange(date) || dateOutOfRange(date)) set(kMailDateOutOfRange);
  size_t p = layout.date + 12;
  for (int i = 0; i < 3; ++i) {
    uint8_t n = file.u8(p);
    for (size_t j = 1; j <= n; ++j) {
      if (file.u8(p + j) < 32) set(kMailControlInSubject);
    }
    p += 1 + n;
  }
  return signs;
}

}  // namespace kestron::damage
