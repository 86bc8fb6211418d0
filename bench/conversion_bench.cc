// Throughput of the converter, in-process on a MemoryHost so that only the
// conversion is timed: a forum thread of 3000 messages in number order and
// in tree order, threads of 300 and 3000 messages that are flat (every
// message answers the first) or deep (each answers the one before) in tree
// order, an e-mail message with a 60,000-byte body filled at 65 columns and
// written unfilled, and the line filler alone at 32, 65 and 132 columns, on
// random letters and on typed-looking text. Every figure is reported in
// input bytes per second.
//
// `conversion_bench --write-thread FILE [MESSAGES] [BODY_BYTES] [SHAPE]`
// writes the benchmark's thread as a store file instead (SHAPE: branching,
// the default, flat or deep), for timing or counting the instructions of
// the real program on disk, e.g. against a plain copy of the same file:
//   /usr/bin/time build/bench/kestron THREAD.DAT /TO
//   valgrind --tool=callgrind build/bench/kestron THREAD.DAT /TO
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
#include "generated_text.h"
#include "store_builder.h"
#include "text/line_filler.h"

namespace {

using namespace kestron::testing;

// How the messages of a generated thread answer each other.
enum class Shape {
  Branching,  // at random (about one in twenty starts a new branch)
  Flat,       // every message answers the first
  Deep,       // every message answers the one before it
};

// A thread whose messages answer earlier ones as `shape` says, bodies of
// about `bodyBytes` bytes.
std::string largeThread(int messages, size_t bodyBytes, Shape shape = Shape::Branching) {
  Random random(2024);
  Thread thread;
  thread.header.subject = "Pruning roses in a cold spring";
  thread.header.sectionName = "Roses";
  thread.header.forumName = "Gardening";
  for (int i = 0; i < messages; ++i) {
    ThreadMessage m;
    m.number = 1000 + i;
    if (i == 0) {
      m.parent = 0;
    } else if (shape == Shape::Flat) {
      m.parent = 1000;
    } else if (shape == Shape::Deep) {
      m.parent = 1000 + i - 1;
    } else if (random.below(20) == 0) {
      m.parent = 0;
    } else {
      m.parent = 1000 + static_cast<int32_t>(random.below(static_cast<uint32_t>(i)));
    }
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

// The tree order and drawing of a flat or a deep thread; the work per
// message should not grow with the thread (a deep chain's drawing grows
// with its depth, so compare those per output byte).
void BM_ThreadShape(benchmark::State& state, Shape shape) {
  static std::string threads[2][2];
  int messages = static_cast<int>(state.range(0));
  std::string& store = threads[shape == Shape::Deep][messages > 300];
  if (store.empty()) store = largeThread(messages, 200, shape);
  convert(state, store, "IN.DAT /TO");
  state.counters["messages"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * messages, benchmark::Counter::kIsRate);
}
void BM_ThreadFlat(benchmark::State& state) { BM_ThreadShape(state, Shape::Flat); }
void BM_ThreadDeep(benchmark::State& state) { BM_ThreadShape(state, Shape::Deep); }

// The filler on typed-looking text, with its TAB rows and markers.
void BM_LineFillerLetters(benchmark::State& state) {
  Random random(99);
  std::string body = letterBody(random, 1 << 20);
  // The markup step leaves NUL markers where the codes stood.
  for (size_t at = body.find('@'); at != std::string::npos && at + 1 < body.size();
       at = body.find('@', at + 2)) {
    body[at + 1] = '\0';
  }
  const auto width = static_cast<int32_t>(state.range(0));
  std::string scratch;
  for (auto _ : state) {
    auto remaining = static_cast<int32_t>(body.size());
    size_t bytes = 0;
    while (remaining > 0) {
      bytes += kestron::fillLine(body, width, 5, remaining, scratch).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(body.size()));
}

BENCHMARK(BM_ThreadNumberOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadTreeOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmailFilled65)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmailUnfilled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineFiller)->Arg(32)->Arg(65)->Arg(132)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineFillerLetters)
    ->Arg(32)
    ->Arg(65)
    ->Arg(132)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadFlat)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreadDeep)->Arg(300)->Arg(3000)->Unit(benchmark::kMillisecond);

int writeThread(int argc, char** argv) {
  int messages = argc > 3 ? std::atoi(argv[3]) : 3000;
  long bodyBytes = argc > 4 ? std::atol(argv[4]) : 300;
  std::string_view shapeName = argc > 5 ? argv[5] : "branching";
  Shape shape = shapeName == "flat"   ? Shape::Flat
                : shapeName == "deep" ? Shape::Deep
                                      : Shape::Branching;
  if (messages < 0 || messages > 3000 || bodyBytes < 50 || bodyBytes > 32000 ||
      (shape == Shape::Branching && shapeName != "branching")) {
    std::fprintf(stderr,
                 "MESSAGES must be 0 to 3000, BODY_BYTES 50 to 32000, "
                 "SHAPE branching, flat or deep\n");
    return 2;
  }
  std::string store = largeThread(messages, static_cast<size_t>(bodyBytes), shape);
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
