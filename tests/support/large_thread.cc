#include "large_thread.h"

namespace kestron::testing {

std::string largeThread(const Header& header, int messages, size_t textBytes) {
  Thread thread;
  thread.header = header;
  std::string text;
  for (size_t word = 0; text.size() < textBytes; ++word) {
    text += "word" + std::to_string(word % 977) + (word % 13 == 12 ? "\n" : " ");
  }
  for (int n = 1; n <= messages; ++n) {
    ThreadMessage m;
    m.number = n;
    m.parent = n / 2;
    m.text = text;
    thread.messages.push_back(m);
  }
  return buildThread(thread);
}

}  // namespace kestron::testing
