// Message-IDs: every field behind its length, a forum message named by
// its forum, section and number.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "mail/message_ids.h"

namespace kestron {
namespace {

// The hexadecimal digits of an ID hash over `fields`, behind `kind`.
std::string idHex(std::string_view kind, std::initializer_list<std::string_view> fields) {
  IdHash hash(kind);
  for (std::string_view field : fields) hash.add(field);
  std::string hex;
  hash.appendHex(hex);
  return hex;
}

TEST(MessageIds, EveryFieldGoesInBehindItsLength) {
  using namespace std::string_view_literals;
  // Values of the XXH3 128-bit hash made by another implementation
  // (Python's xxhash) of the same bytes: an empty kind is its length
  // alone, eight zero bytes; a long field takes the hash's other path.
  EXPECT_EQ(idHex("", {}), "2c0a8a99dc147d5445c3b49d035665b2");
  EXPECT_EQ(idHex("kind", {std::string(300, 'x')}), "879d6399bb15abda075bbfe440cd9dd4");
  // No byte moves a boundary between fields, a byte 0 neither.
  EXPECT_NE(idHex("k", {"ab", "c"}), idHex("k", {"a", "bc"}));
  EXPECT_NE(idHex("k", {"a\0"sv, "b"}), idHex("k", {"a", "\0b"sv}));
  EXPECT_NE(idHex("k", {"a", ""}), idHex("k", {"a"}));
  EXPECT_NE(idHex("k", {"x"}), idHex("j", {"x"}));
  // A copy goes on as the hash it was taken from.
  IdHash first("k");
  first.add("a");
  IdHash second = first;
  first.add("b");
  second.add("b");
  std::string a, b;
  first.appendHex(a);
  second.appendHex(b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, idHex("k", {"a", "b"}));
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(MessageIds, AForumMessageIsNamedByItsForumSectionAndNumber) {
  const ForumIds ids("Gardening", "Roses");
  std::string message, thread, negative;
  ids.appendMessage(501, message);
  ids.appendThread("Pruning", thread);
  ids.appendMessage(-7, negative);
  EXPECT_EQ(message, "<501.2daa6d7410260ffba7088e63357f1cec@kestron.invalid>");
  EXPECT_EQ(thread, "<thread.73bdb9e55fd855857ade682af2c735c3@kestron.invalid>");
  EXPECT_TRUE(negative.starts_with("<-7.")) << negative;
  // Another forum or section with the same bytes in all, another number:
  // another ID each.
  std::string other;
  ForumIds("Gardenin", "gRoses").appendMessage(501, other);
  EXPECT_NE(other, message);
  other.clear();
  ForumIds("Roses", "Gardening").appendMessage(501, other);
  EXPECT_NE(other, message);
  other.clear();
  ids.appendMessage(502, other);
  EXPECT_NE(other.substr(5), message.substr(5));
}

}  // namespace
}  // namespace kestron
