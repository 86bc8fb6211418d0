// Throughput of the converter, in-process on a MemoryHost so that only the
// conversion is timed: a forum thread of 3000 messages in number order and
// in tree order, an e-mail message with a 60,000-byte body filled at 65
// columns and written unfilled, and the line filler alone at 32, 65 and 132
// columns. Every figure is reported in input bytes per second.
//
// `conversion_bench --write-thread FILE [MESSAGES] [BODY_BYTES]` writes the
// benchmark's thread as a store file instead, for timing the real program
// on disk, e.g. against a plain copy of the same file:
//   hyperfine 'build/bench/kestron THREAD.DAT /TO' 'cp THREAD.DAT COPY.DAT'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "driver/program.h"
#include "platform/memory_host.h"
#include "store_builder.h"
#include "text/line_filler.h"

namespace {

using namespace kestron::testing;

// A small deterministic generator, so every run converts the same bytes.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed) {}
  uint32_t below(uint32_t bound) {
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % bound;
  }

 private:
  uint32_t state_;
};

// Words of 1 to 12 letters separated by blanks, now and then a TAB, an LF
// or an empty line, like typed message text.
std::string messageBody(Random& random, size_t bytes) {
  std::string body;
  body.reserve(bytes + 16);
  while (body.size() < bytes) {
    uint32_t length = 1 + random.below(12);
    for (uint32_t i = 0; i < length; ++i) {
      body += static_cast<char>('a' + random.below(26));
    }
    uint32_t gap = random.below(40);
    body += gap == 0 ? "\n\n" : gap < 3 ? "\n" : gap == 3 ? "\t" : " ";
  }
  body.resize(bytes);
  return body;
}

// A thread whose messages answer earlier ones at random (about one in
// twenty starts a new branch at the root), bodies of `bodyBytes` bytes.
std::string largeThread(int messages, size_t bodyBytes) {
  Random random(2024);
  Thread thread;
  thread.header.subject = "Pruning roses in a cold spring";
  thread.header.sectionName = "Roses";
  thread.header.forumName = "Gardening";
  for (int i = 0; i < messages; ++i) {
    ThreadMessage m;
    m.number = 1000 + i;
    m.parent = i == 0 || random.below(20) == 0
                   ? 0
                   : 1000 + static_cast<int32_t>(random.below(
                                static_cast<uint32_t>(i)));
    m.fromName = "Ann Lee";
    m.fromAddress = "A100";
    m.toName = "All";
    m.flags = random.below(10) == 0 ? 4 : 0;
    m.text = messageBody(random, bodyBytes - 50 + random.below(100));
    thread.messages.push_back(std::move(m));
  }
  return buildThread(thread);
}

std::string largeEmail() {
  Random random(7);
  Email email;
  email.header.subject = "Report";
  email.subject = "Quarterly report";
  email.senderName = "Ann Lee";
  email.senderAddress = "A100";
  email.to = {{"Bob Roe", "B200"}};
  email.parts = {{0, messageBody(random, 60000), {}}};
  return buildEmail(email);
}

const std::string& benchThread() {
  static const std::string thread = largeThread(3000, 300);
  return thread;
}

const std::string& benchEmail() {
  static const std::string email = largeEmail();
  return email;
}

void convert(benchmark::State& state, const std::string& store,
             std::string_view commandTail) {
  for (auto _ : state) {
    kestron::MemoryHost host;
    host.addFile("IN.DAT", store);
    kestron::runProgram(host, commandTail);
    benchmark::DoNotOptimize(host.files);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(store.size()));
}

void BM_ThreadNumberOrder(benchmark::State& state) {
  convert(state, benchThread(), "IN.DAT");
}
void BM_ThreadTreeOrder(benchmark::State& state) {
  convert(state, benchThread(), "IN.DAT /TO");
}
void BM_EmailFilled65(benchmark::State& state) {
  convert(state, benchEmail(), "IN.DAT /C65");
}
void BM_EmailUnfilled(benchmark::State& state) {
  convert(state, benchEmail(), "IN.DAT /C0");
}

void BM_LineFiller(benchmark::State& state) {
  Random random(99);
  const std::string body = messageBody(random, 1 << 20);
  const auto width = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    auto remaining = static_cast<int32_t>(body.size());
    size_t lines = 0;
    while (remaining > 0) {
      std::string line = kestron::nextLine(body, width, 5, remaining);
      benchmark::DoNotOptimize(line.data());
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(body.size()));
}

BENCHMARK(BM_ThreadNumberOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadTreeOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmailFilled65)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmailUnfilled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineFiller)->Arg(32)->Arg(65)->Arg(132)->Unit(benchmark::kMillisecond);

int writeThread(int argc, char** argv) {
  int messages = argc > 3 ? std::atoi(argv[3]) : 3000;
  long bodyBytes = argc > 4 ? std::atol(argv[4]) : 300;
  if (messages < 0 || messages > 3000 || bodyBytes < 50 || bodyBytes > 32000) {
    std::fprintf(stderr, "MESSAGES must be 0 to 3000, BODY_BYTES 50 to 32000\n");
    return 2;
  }
  std::string store = largeThread(messages, static_cast<size_t>(bodyBytes));
  std::ofstream out(argv[2], std::ios::binary);
  out.write(store.data(), static_cast<std::streamsize>(store.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu bytes, %d messages\n", argv[2], store.size(), messages);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write-thread") == 0) {
    return writeThread(argc, argv);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
