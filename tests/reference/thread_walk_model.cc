#include "thread_walk_model.h"

#include <algorithm>
#include <set>
#include <utility>

namespace kestron::reference {
namespace {

constexpr size_t kRoom = 3000;

int findEntry(const std::vector<ModelEntry>& entries, int32_t number) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int64_t ModelBytes::byteAt(int64_t offset) const {
  if (offset < 0 || offset >= static_cast<int64_t>(bytes.size())) return 0;
  return static_cast<unsigned char>(bytes[static_cast<size_t>(offset)]);
}

int64_t ModelBytes::le(int64_t offset, int width) const {
  int64_t v = 0;
  // Starts at the highest byte, so the bytes 34 12 (hex) give 0x12 * 256 + 0x34 = 0x1234.
  for (int i = width - 1; i >= 0; --i) v = v * 256 + byteAt(offset + i);
  return v;
}

int64_t ModelBytes::signed16(int64_t offset) const {
  int64_t v = le(offset, 2);
  return v >= 32768 ? v - 65536 : v;
}

std::string ModelBytes::counted(int64_t& offset) const {
  int64_t length = byteAt(offset++);
  std::string text;
  for (int64_t i = 0; i < length; ++i) {
    if (offset + i < static_cast<int64_t>(bytes.size())) {
      text += static_cast<char>(byteAt(offset + i));
    }
  }
  // Moves by the stated length even when the end of the file cut the text short.
  offset += length;
  return text;
}

ModelMessage modelMessage(const std::string& bytes, int64_t start) {
  ModelBytes file{bytes};
  ModelMessage m;
  m.headerLength = static_cast<int16_t>(file.signed16(start));
  m.number = static_cast<int32_t>(static_cast<uint32_t>(file.le(start + 2, 4)));
  m.parent = static_cast<int32_t>(static_cast<uint32_t>(file.le(start + 6, 4)));
  for (size_t i = 0; i < m.posted.size(); ++i) {
    m.posted[i] = static_cast<uint8_t>(file.byteAt(start + 19 + static_cast<int64_t>(i)));
  }
  int64_t at = start + 31;
  m.fromName = file.counted(at);
  m.fromAddress = file.counted(at);
  m.toName = file.counted(at);
  m.toAddress = file.counted(at);
  m.flags = static_cast<uint8_t>(file.byteAt(at));
  m.textLengthAt = at + 1 - start;
  m.textLength = static_cast<int16_t>(file.signed16(at + 1));
  if (m.headerLength >= 0) {
    m.textLengthAtHeaderEnd = static_cast<int16_t>(file.signed16(start + m.headerLength));
  }
  // The text's bytes present, from behind its length on.
  const auto size = static_cast<int64_t>(bytes.size());
  const int64_t from = std::min(at + 3, size);
  const int64_t to = std::min(at + 3 + std::max<int64_t>(m.textLength, 0), size);
  m.text = bytes.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  return m;
}

ModelThread modelThreadWalk(const std::string& bytes, int64_t start) {
  ModelBytes file{bytes};
  ModelThread walk;
  int64_t length = static_cast<int64_t>(bytes.size());
  int64_t preamble = file.signed16(start);
  if (preamble < 0) return walk;
  int64_t position = start + 2 + preamble;
  // The numbers found so far, for the duplicate test.
  std::set<int32_t> found;
  while (true) {
    int64_t p = position;
    if (p + 2 > length) break;
    int64_t headerLength = file.signed16(p);
    auto number = static_cast<int32_t>(static_cast<uint32_t>(file.le(p + 2, 4)));
    auto parent = static_cast<int32_t>(static_cast<uint32_t>(file.le(p + 6, 4)));
    if (found.insert(number).second) {
      // Reached only for a new number, so repeats never overflow a full table. One number too many
      // drops the entries already collected.
      if (walk.entries.size() == kRoom) {
        walk.entries.clear();
        walk.tooMany = true;
        return walk;
      }
      // Stored before the lengths are checked, so a record with a negative length is still kept
      // and ends the walk afterwards.
      walk.entries.push_back({number, p, parent, 0});
    }
    if (headerLength < 0) break;
    int64_t q = p + headerLength;
    int64_t textLength = file.signed16(q);
    if (textLength < 0) break;
    int64_t next = q + textLength + 2;
    if (next > p && next + 1 < length) {
      position = next;
    } else {
      break;
    }
  }
  return walk;
}

ModelThread modelThreadTable(ModelThread walk) {
  std::vector<ModelEntry>& e = walk.entries;
  for (size_t i = 0; i + 1 < e.size(); ++i) {
    for (size_t j = i + 1; j < e.size(); ++j) {
      if (e[j].number < e[i].number) std::swap(e[i], e[j]);
    }
  }
  for (ModelEntry& entry : e) {
    // An absent parent makes the message a root. A message that names itself keeps that parent and
    // is counted below as its own reply.
    if (entry.parent < e.front().number || findEntry(e, entry.parent) < 0) {
      entry.parent = 0;
    }
  }
  for (const ModelEntry& entry : e) {
    if (entry.parent == 0) continue;
    int k = findEntry(e, entry.parent);
    if (k >= 0) ++e[static_cast<size_t>(k)].replies;
  }
  return walk;
}

}  // namespace kestron::reference
