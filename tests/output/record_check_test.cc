// The check value of a record is the same whatever pieces its bytes come
// in, and tells apart records that differ in a byte, in their length, or
// only in bytes 0 added at the end (a file system may leave those behind
// a power failure).
#include "output/record_check.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestron {
namespace {

uint64_t checkInPieces(const std::string& bytes, size_t piece) {
  RecordCheck check;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    check.add(std::string_view(bytes).substr(at, piece));
  }
  return check.value();
}

TEST(RecordCheck, PiecesDoNotMatterButEveryByteAndTheLengthDo) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7 % 251);
  const uint64_t whole = checkInPieces(bytes, bytes.size());
  for (size_t piece : {1, 3, 7, 8, 9, 64, 999}) {
    EXPECT_EQ(checkInPieces(bytes, piece), whole) << piece;
  }
  std::set<uint64_t> values{whole, checkInPieces("", 1)};
  for (size_t at : {0, 1, 7, 8, 500, 999}) {
    std::string changed = bytes;
    changed[at] ^= 1;
    values.insert(checkInPieces(changed, 64));
  }
  values.insert(checkInPieces(bytes + std::string(1, '\0'), 64));
  values.insert(checkInPieces(bytes + std::string(8, '\0'), 64));
  values.insert(checkInPieces(bytes.substr(0, 999), 64));
  EXPECT_EQ(values.size(), 11u);
}

}  // namespace
}  // namespace kestron
