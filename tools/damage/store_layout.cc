#include "store_layout.h"

namespace kestron::damage {
namespace {

// A read position that notes the spans of the lengths and counts it passes.
struct Cursor {
  const Bytes& file;
  std::vector<Span>& structural;
  size_t at;

  void skip(size_t count) { at += count; }
  uint8_t countByte() {
    structural.push_back({at, at + 1});
    return file.u8(at++);
  }
  int16_t count16() {
    structural.push_back({at, at + 2});
    int16_t value = file.i16(at);
    at += 2;
    return value;
  }
  void counted() {
    uint8_t length = countByte();
    at += length;
  }
  void recipients(int count) {
    for (int i = 0; i < count; ++i) {
      counted();
      counted();
      skip(4);
    }
  }
};

}  // namespace

HeaderLayout walkHeader(const Bytes& file) {
  HeaderLayout layout;
  layout.structural.push_back({0, 3});
  layout.structural.push_back({9, 10});
  Cursor cursor{file, layout.structural, 26};
  for (int i = 0; i < 4; ++i) cursor.counted();
  layout.end = cursor.at;
  return layout;
}

ThreadLayout walkThread(const Bytes& file) {
  ThreadLayout layout;
  HeaderLayout header = walkHeader(file);
  layout.structural = header.structural;
  Cursor cursor{file, layout.structural, header.end};
  layout.preambleLength = cursor.at;
  int16_t preamble = cursor.count16();
  cursor.skip(preamble > 0 ? static_cast<size_t>(preamble) : 0);
  layout.recordsStart = cursor.at;
  while (cursor.at + 1 < file.size()) {
    ThreadRecordLayout record;
    record.record.begin = cursor.at;
    cursor.count16();  // the header length
    cursor.skip(29);   // numbers, unused bytes, the two timestamps
    for (int i = 0; i < 4; ++i) cursor.counted();
    record.flags = cursor.at;
    cursor.skip(1);
    int16_t textLength = cursor.count16();
    record.text = {cursor.at, cursor.at + (textLength > 0 ? textLength : 0)};
    cursor.at = record.text.end;
    record.record.end = cursor.at;
    layout.records.push_back(record);
  }
  return layout;
}

MailLayout walkMail(const Bytes& file) {
  MailLayout layout;
  HeaderLayout header = walkHeader(file);
  layout.structural = header.structural;
  Cursor cursor{file, layout.structural, header.end};
  auto count16 = [&] {
    layout.counts16.push_back({cursor.at, cursor.at + 2});
    return cursor.count16();
  };
  cursor.skip(2);
  layout.date = cursor.at;
  cursor.skip(12);
  for (int i = 0; i < 3; ++i) cursor.counted();  // subject, sender, address
  cursor.recipients(cursor.countByte());
  cursor.skip(2);
  cursor.recipients(count16());
  cursor.skip(3);
  cursor.recipients(cursor.countByte());  // CC
  cursor.recipients(cursor.countByte());  // BC
  cursor.counted();
  cursor.skip(4 + 1 + 6 + 6);
  cursor.counted();
  int parts = cursor.countByte();
  for (int i = 0; i < parts; ++i) {
    MailPartLayout part;
    part.entry.begin = cursor.at;
    cursor.skip(1);
    // The size of a part without text is never used: only a text part's
    // size places what follows.
    Span size{cursor.at, cursor.at + 4};
    part.size = file.i32(cursor.at);
    cursor.skip(4);
    cursor.counted();
    cursor.counted();
    part.kind = cursor.countByte();
    if (isTextPart(part.kind)) layout.structural.push_back(size);
    cursor.skip(4);
    cursor.counted();
    part.entry.end = cursor.at;
    layout.parts.push_back(part);
  }
  cursor.skip(1);
  cursor.recipients(count16());  // further CC
  cursor.recipients(count16());  // further BC
  layout.headPastEnd = cursor.at > file.size();
  layout.textsStart = cursor.at;
  for (MailPartLayout& part : layout.parts) {
    if (!isTextPart(part.kind)) continue;
    size_t size = part.size > 0 ? static_cast<size_t>(part.size) : 0;
    part.text = {cursor.at, cursor.at + size};
    cursor.at += size;
  }
  return layout;
}

}  // namespace kestron::damage
