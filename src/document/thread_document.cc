#include "document/thread_document.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "document/document_lines.h"
#include "output/text_writer.h"
#include "store/item_type.h"
#include "store/store_header.h"
#include "store/store_timestamp.h"
#include "store/thread_item.h"
#include "text/damage_notes.h"
#include "text/document_settings.h"
#include "text/message_text.h"
#include "thread/message_tree.h"

namespace kestron {
namespace {

void writeHeaderLines(const StoreHeader& header, int32_t messageCount,
                      TextWriter& document) {
  std::string countText = trimmedNumberText(messageCount);
  document.text(header.forumName);
  document.text(" Forum   ");
  document.text("Section: ");
  document.text(header.sectionName);
  document.lineEnd();
  document.text("Subject: ");
  document.text(header.subject);
  document.text("   Total messages: ");
  document.text(countText);
  document.lineEnd();
  document.text(std::string(header.subject.size() + countText.size() + 28, '='));
  document.text("\r\n");
  document.lineEnd();
}

// The digits of a number, with a "-" before those of a negative one, made
// into `to` (at least 11 bytes); returns their end. The bytes
// trimmedNumberText gives. The count of digits is known first, so they are
// put in place from the last on, two a step.
char* putTrimmedNumber(int32_t value, char* to) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *to++ = '-';
    magnitude = 0u - magnitude;
  }
  static constexpr uint32_t kPowers[] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // floor(log10(2^bits)) is bits * 1233 / 4096 for up to 32 bits; one
  // comparison tells whether the number reaches the next power of ten.
  auto bits = static_cast<uint32_t>(32 - std::countl_zero(magnitude | 1));
  uint32_t log = (bits * 1233) >> 12;
  char* end = to + log + ((magnitude | 1) >= kPowers[log] ? 1 : 0);
  char* at = end;
  while (magnitude >= 100) {
    uint32_t pair = magnitude % 100;
    magnitude /= 100;
    at -= 2;
    std::memcpy(at, kPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    std::memcpy(at - 2, kPairs + 2 * magnitude, 2);
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

// Puts `bytes` at `to` and returns the end.
char* put(std::string_view bytes, char* to) {
  if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

// The two header lines of every message are built whole in `line` and
// written as one each: a thousand messages make three thousand lines, and
// a line written item by item costs a call per item. Each line's length is
// known before its bytes are put in, so the buffer is sized once. The
// bytes are those the items give one after the other in a document.
void writeMessageHeaderLine(const LentThreadMessage& message, int16_t replyCount,
                            bool showDates, std::string& line, TextWriter& document) {
  // '#', two numbers of up to 11 bytes, " [P]", "   Reply to #", the
  // replies' number item (up to 7 bytes) and " Replies".
  constexpr size_t kLongestWithoutDates = 1 + 11 + 4 + 13 + 11 + 2 + 7 + 8;
  TimestampTexts stamp;
  size_t longest = kLongestWithoutDates;
  if (showDates) {
    stamp = formatTimestamp(message.posted);
    longest += 6 + stamp.date.size() + stamp.time.size();
  }
  if (line.size() < longest) line.resize(longest);
  char* begin = line.data();
  char* end = begin;
  *end++ = '#';
  end = putTrimmedNumber(message.messageNumber, end);
  if ((message.flags & kPrivateFlag) != 0) end = put(" [P]", end);
  if (message.parentNumber != 0) {
    end = put("   Reply to #", end);
    end = putTrimmedNumber(message.parentNumber, end);
  }
  if (replyCount > 0) {
    // A number item: its sign position, its digits and a blank.
    end = put("   ", end);
    end = putTrimmedNumber(replyCount, end);
    end = put(replyCount == 1 ? " Reply" : " Replies", end);
  }
  if (showDates) {
    end = put("   ", end);
    end = put(stamp.date, end);
    end = put("   ", end);
    end = put(stamp.time, end);
  }
  document.textLine({begin, static_cast<size_t>(end - begin)});
}

void writeAddressLines(const LentThreadMessage& message, std::string& line,
                       TextWriter& document) {
  size_t longest = 8 + message.fromName.size() + message.fromAddress.size();
  longest = std::max(longest, 8 + message.toName.size() + message.toAddress.size());
  if (line.size() < longest) line.resize(longest);
  char* begin = line.data();
  char* end = put("From: ", begin);
  end = put(message.fromName, end);
  end = put(", ", end);
  end = put(message.fromAddress, end);
  document.textLine({begin, static_cast<size_t>(end - begin)});
  end = put("To:   ", begin);
  end = put(message.toName, end);
  if (!message.toAddress.empty()) {
    end = put(", ", end);
    end = put(message.toAddress, end);
  }
  document.textLine({begin, static_cast<size_t>(end - begin)});
  // The address block ends with an empty line.
  document.textLine({});
}

}  // namespace

void writeThreadDocument(ThreadItem& thread, const DocumentSettings& settings,
                         TextWriter& document) {
  ThreadTable& table = thread.table();
  writeHeaderLines(thread.header(), table.messageCount, document);
  if ((settings.showTree || settings.treeOrder) && table.messageCount >= 2) {
    writeMessageTree(table, document, settings.treeOrder);
  }
  MessageTextWriter bodies(
      {ItemType::ForumThread, settings.textWidth, settings.tabWidth});
  std::string line;
  // What recovery skipped or cut is told where it was (only a recovered
  // table holds any).
  const ThreadDamage& damage = table.damage;
  const bool notes = !damage.skipped.empty() || !damage.cuts.empty();
  if (notes) {
    for (const std::string& note : notesBehind(damage, -1)) writeNoteLine(note, document);
  }
  for (size_t j = 0; j < static_cast<size_t>(table.messageCount); ++j) {
    // The fields are taken and the body is filled where the reader holds
    // them.
    const LentThreadMessage* message = thread.messageInPlace(j);
    if (message == nullptr) return;
    writeMessageHeaderLine(*message, table.replyCount[j], settings.showDates, line,
                           document);
    writeAddressLines(*message, line, document);
    bodies.writeLent(message->text, document);
    if (notes) {
      for (const std::string& note : notesBehind(damage, table.recordPosition[j])) {
        writeNoteLine(note, document);
      }
    }
  }
}

}  // namespace kestron
