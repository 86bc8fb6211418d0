// The text files of the Windows package are made from their sources by
// cmake/windows_texts.cmake when the build runs: the manual in UTF-8 must
// read exactly as /U translates code page 437 (the same table), with a
// byte order mark in front, and the licences with CR LF line ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "output/code_page_437.h"

namespace kestron {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the script on `source` (a path inside the source tree); what it
// wrote.
std::string made(const std::string& kind, const std::string& source) {
#ifdef _WIN32
  (void)kind;
  (void)source;
  return {};
#else
  std::string target = ::testing::TempDir() + "windows_text_" + kind;
  std::string command = std::string("'") + KESTRON_CMAKE_COMMAND + "' -DKIND=" + kind +
                        " -DSOURCE='" + KESTRON_SOURCE_DIR + "/" + source +
                        "' -DTARGET='" + target + "' -P '" + KESTRON_SOURCE_DIR +
                        "/cmake/windows_texts.cmake'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::string bytes = readFile(target);
  std::remove(target.c_str());
  return bytes;
#endif
}

TEST(WindowsTexts, TheUtf8ManualIsTheManualAsUTranslatesIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the build machine makes the package's texts";
#endif
  std::string manual = readFile(std::string(KESTRON_SOURCE_DIR) + "/KESTRON.DOC");
  ASSERT_NE(manual.find('\x82'), std::string::npos);  // it has accents to translate
  std::string expected = "\xEF\xBB\xBF";
  appendUtf8(manual, expected);
  EXPECT_TRUE(made("utf8", "KESTRON.DOC") == expected);
}

TEST(WindowsTexts, TheLicenceGetsCrLfLineEnds) {
#ifdef _WIN32
  GTEST_SKIP() << "the build machine makes the package's texts";
#endif
  std::string licence = readFile(std::string(KESTRON_SOURCE_DIR) + "/LICENSE");
  ASSERT_EQ(licence.find('\r'), std::string::npos);
  std::string expected;
  for (char c : licence) {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(made("crlf", "LICENSE"), expected);
}

}  // namespace
}  // namespace kestron
