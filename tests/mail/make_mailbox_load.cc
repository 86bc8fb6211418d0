// Writes forum threads for the test of other mail programs writing a
// mailbox while KESTRON appends to it: THREADS threads of MESSAGES
// messages each, with texts of about TEXT_BYTES bytes, every thread in a
// forum section and with a subject of its own (so that every message has
// an ID of its own), named PREFIX0001.DAT, PREFIX0002.DAT, ...
//
// Usage: make_mailbox_load DIRECTORY PREFIX THREADS MESSAGES TEXT_BYTES
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "store_builder.h"

int main(int argc, char** argv) {
  using kestron::testing::Thread;
  using kestron::testing::ThreadMessage;
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: make_mailbox_load DIRECTORY PREFIX THREADS MESSAGES "
                 "TEXT_BYTES\n");
    return 2;
  }
  const std::string directory = argv[1];
  const std::string prefix = argv[2];
  const int threads = std::atoi(argv[3]);
  const int messages = std::atoi(argv[4]);
  const size_t textBytes = static_cast<size_t>(std::atol(argv[5]));
  std::string text;
  for (size_t word = 0; text.size() < textBytes; ++word) {
    text += "word" + std::to_string(word % 977) + (word % 13 == 12 ? "\n" : " ");
  }
  for (int t = 1; t <= threads; ++t) {
    Thread thread;
    thread.header.subject = prefix + " thread " + std::to_string(t);
    thread.header.forumName = "Load " + prefix;
    thread.header.sectionName = "Mailbox " + std::to_string(t);
    for (int n = 1; n <= messages; ++n) {
      ThreadMessage m;
      m.number = n;
      m.parent = n / 2;
      m.fromName = "Writer " + std::to_string(n % 7);
      m.fromAddress = "W" + std::to_string(n % 7);
      m.text = text;
      thread.messages.push_back(m);
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s%04d.DAT", prefix.c_str(), t);
    std::ofstream out(directory + "/" + name, std::ios::binary);
    out << kestron::testing::buildThread(thread);
    if (!out) return 1;
  }
  return 0;
}
