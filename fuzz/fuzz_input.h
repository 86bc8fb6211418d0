// The layout of a conversion fuzz input: a few leading bytes choose the
// options, names, answer lines and an existing index file, and the rest is
// the store file IN.DAT. The fuzz target decodes it and the seed corpus
// generator encodes it, so both read the same choices from the same bytes.
#ifndef KESTRON_FUZZ_FUZZ_INPUT_H_
#define KESTRON_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestron::fuzzing {

// Bits of `flags`.
enum Flag : uint8_t {
  kDates = 1,       // /D
  kTree = 2,        // /T
  kTreeOrder = 4,   // /TO
  kAsk = 8,         // /A
  kIndexOnly = 16,  // /X
  kIndex = 32,      // /L with the name chosen by `names`
  kOldIndex = 64,   // the index file exists before the run
  kWildcard = 128,  // the input is given as the pattern *.DAT
};

// Bits of `names` beside the output choice (bits 0 to 2) and the index
// name choice (bits 3 and 4).
enum NameFlag : uint8_t {
  kLowerCase = 32,       // the whole command tail typed in lower case
  kOptionsFirst = 64,    // options before the file names
  kEarlyBadWidth = 128,  // a /C20 before the real /C choice
};

struct FuzzOptions {
  uint8_t flags = 0;
  uint8_t width = 0;       // 0: no /C; 1: /C0; 2..102: /C32../C132; others odd
  uint8_t tab = 0;         // 0: no /B; 1..134: /B0../B133; others odd;
                           // from kUtf8Tabs on: /U and the choice less it
  uint8_t answers = 0xFF;  // low and high nibble: two answer lines, 15 = none
  uint8_t names = 0;       // output and index name choices, NameFlag bits
  uint8_t indexTail = 0;   // how the existing index file ends
  uint8_t copies = 0;      // how often the store's last `block` bytes repeat
  uint8_t block = 0;
  uint8_t extra = 0;  // ExtraFlag bits
};

// Bits of `extra`.
enum ExtraFlag : uint8_t {
  kRecover = 1,  // /R
};

inline constexpr uint8_t kUtf8Tabs = 192;
inline constexpr size_t kOptionBytes = 9;
// The longest store file a fuzz input stands for.
inline constexpr size_t kLargestStore = 49152;
inline constexpr std::string_view kInputName = "IN.DAT";

// The option bytes that start a fuzz input.
std::string encodeOptions(const FuzzOptions& options);
// Reads the option bytes; missing bytes count as 0 (answers as 0xFF).
FuzzOptions decodeOptions(const uint8_t* data, size_t size);

// The store file IN.DAT made of the bytes behind the option bytes: with
// `copies` and `block` set, the last `block` bytes follow again and again,
// each copy's 32-bit value at its offset 2 (a thread record's message
// number) raised by the copy's number, so that a short input can stand for
// a thread of thousands of distinct messages: 16 x `copies` times. At most
// kLargestStore bytes.
std::string storeFile(const FuzzOptions& options, std::string_view bytes);

// The thread documents the fuzzer lets a run write hold at most this many
// messages: the drawing of a long reply chain grows with the square of its
// length, and 3,000 messages can take seconds under the sanitizers, while
// nothing but the counts differs from a shorter thread.
inline constexpr int32_t kLargestConvertedThread = 240;

// True for a store file that is a thread of more than
// kLargestConvertedThread messages (but not too many for the table) and a
// run that would write its document: such inputs are skipped. Index-only
// runs and threads past the table's room cost only the scan and always run.
bool costsTooMuch(const FuzzOptions& options, const std::string& store);

// What a run with these options is given.
std::string commandTail(const FuzzOptions& options);
std::string standardInput(const FuzzOptions& options);
// Whether the command tail asks for the help screen (no conversion then).
bool showsHelp(const FuzzOptions& options);
// Whether the console is standard error ("-" among the names read).
bool consoleOnStandardError(const FuzzOptions& options);
// Whether /Q is given (in place of a width).
bool quiet(const FuzzOptions& options);
// Empty when the index is off or its name is empty.
std::string indexName(const FuzzOptions& options);
// The content of the index file before the run (only with kOldIndex).
std::string oldIndexContent(const FuzzOptions& options);

// Output choice values for bits 0 to 2 of `names`.
enum OutputChoice : uint8_t {
  kDerivedOutput = 0,   // IN.TXT
  kNamedOutput = 1,     // OUT.TXT
  kAscPattern = 2,      // *.ASC gives IN.ASC
  kFolderPattern = 3,   // OUT\* gives OUT\IN
  kOutputIsInput = 4,   // IN.DAT: refused
  kDatPattern = 5,      // *.DAT gives IN.DAT: refused
  kOutputIsIndex = 6,   // INDEX.LST
  kStandardOutput = 7,  // "-": the documents to standard output
};
// Index name choice values for bits 3 and 4 of `names`.
enum IndexChoice : uint8_t {
  kIndexLst = 0,      // INDEX.LST
  kNoIndexName = 1,   // /L alone
  kIndexIsInput = 2,  // IN.DAT
  kLowerIndex = 3,    // idx.lst, upper-cased to IDX.LST
};

inline uint8_t names(OutputChoice output, IndexChoice index, uint8_t flags) {
  return static_cast<uint8_t>(output | (index << 3) | flags);
}

}  // namespace kestron::fuzzing

#endif  // KESTRON_FUZZ_FUZZ_INPUT_H_
