// A forum thread large enough that its document passes any buffer a run
// keeps: every message holds the same run of numbered words, the replies
// form a binary tree. For the tests of documents written while they are
// read, interrupted, or cut off.
#ifndef KESTRON_TESTS_SUPPORT_LARGE_THREAD_H_
#define KESTRON_TESTS_SUPPORT_LARGE_THREAD_H_

#include <cstddef>
#include <string>

#include "store_builder.h"

namespace kestron::testing {

// `messages` messages of about `textBytes` each, numbered from 1, message
// n replying to n / 2.
std::string largeThread(const Header& header, int messages, size_t textBytes);

}  // namespace kestron::testing

#endif  // KESTRON_TESTS_SUPPORT_LARGE_THREAD_H_
