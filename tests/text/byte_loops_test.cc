// Every byte search and copy of the filler and the mail text in each form
// this build has (the plain loops everywhere; the SSE2 and AVX2 twins on
// x86, the AVX2 ones where the processor has them; the NEON twins on
// ARM64), called on the same
// bytes and held to what a byte by byte loop gives: every length from 0
// past the largest step (64 bytes) and beyond, the bytes that stop a
// search (blanks, LFs, TABs, NUL markers, bytes outside printable ASCII
// and the near misses of the vector tests) at every position, searches
// that start anywhere and end at the buffer's end or right in front of a
// stop. The buffers hold exactly the bytes searched, so that a read past
// them shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "text/byte_copy.h"
#include "text/byte_scan.h"

namespace kestron {
namespace {

// One form of the loops; a form without some loop leaves it null.
struct Loops {
  std::string name;
  size_t (*firstRunEnd)(const char*, size_t, size_t);
  size_t (*firstUnprintable)(const char*, size_t, size_t);
  uint32_t (*blankMask16)(const char*);
  uint32_t (*delimiterMask16)(const char*);
  size_t (*lastBlank)(const char*, size_t);
  void (*copyExact)(char*, const char*, size_t);
  void (*copy64)(char*, const char*);
  bool (*copyPrintable)(char*, const char*, size_t);
};

#if defined(KESTRON_AVX2_LOOPS)
// The AVX2 loops are compiled into callers built for AVX2.
[[gnu::target("avx2")]] size_t avx2FirstRunEnd(const char* b, size_t from, size_t to) {
  return avx2::firstRunEnd(b, from, to);
}
[[gnu::target("avx2")]] size_t avx2FirstUnprintable(const char* b, size_t from,
                                                    size_t to) {
  return avx2::firstUnprintable(b, from, to);
}
[[gnu::target("avx2")]] void avx2CopyExact(char* to, const char* from, size_t n) {
  avx2::copyExact(to, from, n);
}
[[gnu::target("avx2")]] void avx2Copy64(char* to, const char* from) {
  avx2::copy64(to, from);
}
#endif

std::vector<Loops> everyForm() {
  std::vector<Loops> forms;
  forms.push_back(
      {"plain",
       [](const char* b, size_t f, size_t t) { return plain::firstRunEnd(b, f, t); },
       [](const char* b, size_t f, size_t t) { return plain::firstUnprintable(b, f, t); },
       [](const char* b) { return plain::blankMask16(b); },
       [](const char* b) { return plain::delimiterMask16(b); },
       [](const char* b, size_t n) { return plain::lastBlank(b, n); },
       [](char* to, const char* from, size_t n) { plain::copyExact(to, from, n); },
       [](char* to, const char* from) { plain::copy64(to, from); },
       [](char* to, const char* from, size_t n) {
         return plain::copyPrintable(to, from, n);
       }});
#if defined(KESTRON_SSE2_LOOPS)
  forms.push_back(
      {"sse2",
       [](const char* b, size_t f, size_t t) { return sse2::firstRunEnd(b, f, t); },
       [](const char* b, size_t f, size_t t) { return sse2::firstUnprintable(b, f, t); },
       [](const char* b) { return sse2::blankMask16(b); },
       [](const char* b) { return sse2::delimiterMask16(b); },
       [](const char* b, size_t n) { return sse2::lastBlank(b, n); },
       [](char* to, const char* from, size_t n) { sse2::copyExact(to, from, n); },
       nullptr,
       [](char* to, const char* from, size_t n) {
         return sse2::copyPrintable(to, from, n);
       }});
#endif
#if defined(KESTRON_NEON_LOOPS)
  forms.push_back(
      {"neon",
       [](const char* b, size_t f, size_t t) { return neon::firstRunEnd(b, f, t); },
       [](const char* b, size_t f, size_t t) { return neon::firstUnprintable(b, f, t); },
       [](const char* b) { return neon::blankMask16(b); },
       [](const char* b) { return neon::delimiterMask16(b); },
       [](const char* b, size_t n) { return neon::lastBlank(b, n); },
       [](char* to, const char* from, size_t n) { neon::copyExact(to, from, n); },
       nullptr,
       [](char* to, const char* from, size_t n) {
         return neon::copyPrintable(to, from, n);
       }});
#endif
#if defined(KESTRON_AVX2_LOOPS)
  if (__builtin_cpu_supports("avx2")) {
    forms.push_back({"avx2", avx2FirstRunEnd, avx2FirstUnprintable, nullptr, nullptr,
                     nullptr, avx2CopyExact, avx2Copy64, nullptr});
  }
#endif
  return forms;
}

// Bytes held in a buffer of exactly their size.
struct ExactBytes {
  explicit ExactBytes(const std::string& bytes)
      : size(bytes.size()), data(std::make_unique<char[]>(bytes.size())) {
    if (size != 0) std::memcpy(data.get(), bytes.data(), size);
  }
  size_t size;
  std::unique_ptr<char[]> data;
};

// The lengths: every one up to past two 64-byte steps and their tails.
constexpr size_t kLongest = 140;

// Where searches start.
const size_t kStarts[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100};

// The bytes planted: those that stop a search, their near misses (control
// bytes the vector tests take in and look at one by one, the highest
// byte below and above printable ASCII) and plain letters.
const unsigned char kPlanted[] = {0,  '\t', '\n', ' ', 1,   8,   11,  13,  26,
                                  31, 126,  127,  128, 139, 200, 255, 'x', '~'};

size_t modelRunEnd(const std::string& b, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    if (b[at] == '\0' || b[at] == '\t' || b[at] == '\n') return at;
  }
  return to;
}

size_t modelUnprintable(const std::string& b, size_t from, size_t to) {
  for (size_t at = from; at < to; ++at) {
    auto c = static_cast<unsigned char>(b[at]);
    if (c < 32 || c > 126) return at;
  }
  return to;
}

// Both searches of every form over `bytes`, from every start to the end of
// the buffer and to `stop` (the position of a planted byte).
void checkSearches(const std::vector<Loops>& forms, const std::string& bytes,
                   size_t stop) {
  ExactBytes exact(bytes);
  for (size_t from : kStarts) {
    for (size_t to : {bytes.size(), stop}) {
      if (from > to) continue;
      const size_t runEnd = modelRunEnd(bytes, from, to);
      const size_t unprintable = modelUnprintable(bytes, from, to);
      for (const Loops& form : forms) {
        ASSERT_EQ(form.firstRunEnd(exact.data.get(), from, to), runEnd)
            << form.name << " length " << bytes.size() << " stop " << stop << " from "
            << from << " to " << to;
        ASSERT_EQ(form.firstUnprintable(exact.data.get(), from, to), unprintable)
            << form.name << " length " << bytes.size() << " stop " << stop << " from "
            << from << " to " << to;
      }
    }
  }
}

TEST(ByteLoops, SearchesFindThePlantedByteAtEveryPosition) {
  const std::vector<Loops> forms = everyForm();
  for (size_t length = 0; length <= kLongest; ++length) {
    checkSearches(forms, std::string(length, 'x'), length);
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char value : kPlanted) {
        std::string bytes(length, 'x');
        bytes[at] = static_cast<char>(value);
        checkSearches(forms, bytes, at);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// A control byte the vector test takes in but that does not stop the run,
// then the byte that does, at every pair of positions: the search goes on
// behind the near miss and still finds the stop.
TEST(ByteLoops, SearchesGoOnBehindANearMiss) {
  const std::vector<Loops> forms = everyForm();
  for (size_t length = 2; length <= kLongest; ++length) {
    for (size_t miss = 0; miss + 1 < length; ++miss) {
      for (size_t stop = miss + 1; stop < length; ++stop) {
        for (char near : {'\x01', '\x08', '\x0b', '\x7f'}) {
          std::string bytes(length, 'x');
          bytes[miss] = near;
          bytes[stop] = stop % 2 == 0 ? '\0' : '\n';
          ExactBytes exact(bytes);
          const size_t want = modelRunEnd(bytes, 0, length);
          for (const Loops& form : forms) {
            ASSERT_EQ(form.firstRunEnd(exact.data.get(), 0, length), want)
                << form.name << " length " << length << " miss " << miss << " stop "
                << stop << " byte " << int{near};
          }
        }
      }
    }
  }
}

// Every byte value at each end of every step and in the middle.
TEST(ByteLoops, SearchesTellEveryByteValueApart) {
  const std::vector<Loops> forms = everyForm();
  for (size_t length : {8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 128, 129}) {
    for (size_t at : {size_t{0}, length / 2, length - 1}) {
      for (int value = 0; value < 256; ++value) {
        std::string bytes(length, 'a');
        bytes[at] = static_cast<char>(value);
        checkSearches(forms, bytes, at);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(ByteLoops, MasksMarkEveryByteOfTheSixteen) {
  const std::vector<Loops> forms = everyForm();
  for (char fill : {'x', ' ', '\0'}) {
    for (int value = 0; value < 256; ++value) {
      for (size_t at = 0; at < 16; ++at) {
        std::string bytes(16, fill);
        bytes[at] = static_cast<char>(value);
        // A second blank, LF or NUL elsewhere.
        bytes[(at + 5) % 16] = "\n \0"[at % 3];
        ExactBytes exact(bytes);
        uint32_t blanks = 0, delimiters = 0;
        for (size_t i = 0; i < 16; ++i) {
          const char c = bytes[i];
          if (c == ' ') blanks |= 1u << i;
          if (c == ' ' || c == '\t' || c == '\n' || c == '\0') delimiters |= 1u << i;
        }
        for (const Loops& form : forms) {
          if (form.blankMask16 != nullptr) {
            ASSERT_EQ(form.blankMask16(exact.data.get()), blanks)
                << form.name << " byte " << value << " at " << at;
          }
          if (form.delimiterMask16 != nullptr) {
            ASSERT_EQ(form.delimiterMask16(exact.data.get()), delimiters)
                << form.name << " byte " << value << " at " << at;
          }
        }
      }
    }
  }
}

TEST(ByteLoops, LastBlankIsFoundAtEveryPositionAndNeverBehindTheWindow) {
  const std::vector<Loops> forms = everyForm();
  for (size_t length = 0; length <= kLongest; ++length) {
    // No blank; one at each place; one there with others in front of it;
    // each window also ends right in front of its blank.
    for (size_t at = 0; at <= length; ++at) {
      for (bool others : {false, true}) {
        std::string bytes(length, 'x');
        if (others) {
          for (size_t i = 0; i < at; i += 7) bytes[i] = ' ';
        }
        if (at < length) bytes[at] = ' ';
        ExactBytes exact(bytes);
        for (size_t window : {length, at}) {
          size_t want = window;
          for (size_t i = window; i > 0; --i) {
            if (bytes[i - 1] == ' ') {
              want = i - 1;
              break;
            }
          }
          for (const Loops& form : forms) {
            if (form.lastBlank == nullptr) continue;
            ASSERT_EQ(form.lastBlank(exact.data.get(), window), want)
                << form.name << " length " << length << " blank " << at << " window "
                << window;
          }
        }
      }
    }
  }
}

// The copies write exactly the bytes asked for, whatever the length: the
// bytes around the copy keep their guard value.
TEST(ByteLoops, CopiesWriteExactlyTheirBytes) {
  const std::vector<Loops> forms = everyForm();
  constexpr size_t kGuard = 40;
  for (size_t length = 0; length <= kLongest; ++length) {
    std::string bytes(length, ' ');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(33 + i % 90);
    ExactBytes from(bytes);
    const std::string want = std::string(kGuard, '#') + bytes + std::string(kGuard, '#');
    for (const Loops& form : forms) {
      std::string room(length + 2 * kGuard, '#');
      form.copyExact(room.data() + kGuard, from.data.get(), length);
      ASSERT_EQ(room, want) << form.name << " copyExact of " << length;
      if (form.copyPrintable != nullptr) {
        room.assign(length + 2 * kGuard, '#');
        ASSERT_TRUE(form.copyPrintable(room.data() + kGuard, from.data.get(), length))
            << form.name << " copyPrintable of " << length;
        ASSERT_EQ(room, want) << form.name << " copyPrintable of " << length;
      }
    }
    if (length == 64) {
      for (const Loops& form : forms) {
        if (form.copy64 == nullptr) continue;
        std::string room(length + 2 * kGuard, '#');
        form.copy64(room.data() + kGuard, from.data.get());
        ASSERT_EQ(room, want) << form.name << " copy64";
      }
    }
  }
}

// A byte outside printable ASCII anywhere makes the checking copy say so,
// and the bytes are copied all the same.
TEST(ByteLoops, CheckingCopyFindsTheOddByteAtEveryPosition) {
  const std::vector<Loops> forms = everyForm();
  constexpr size_t kGuard = 16;
  for (size_t length = 1; length <= kLongest; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (unsigned char value : kPlanted) {
        std::string bytes(length, 'a');
        bytes[at] = static_cast<char>(value);
        ExactBytes from(bytes);
        const bool printable = value >= 32 && value < 127;
        const std::string want =
            std::string(kGuard, '#') + bytes + std::string(kGuard, '#');
        for (const Loops& form : forms) {
          if (form.copyPrintable == nullptr) continue;
          std::string room(length + 2 * kGuard, '#');
          ASSERT_EQ(form.copyPrintable(room.data() + kGuard, from.data.get(), length),
                    printable)
              << form.name << " length " << length << " byte " << int{value} << " at "
              << at;
          ASSERT_EQ(room, want) << form.name << " length " << length << " at " << at;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestron
