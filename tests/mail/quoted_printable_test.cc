// Quoted-printable lines: within 76 characters, decoding back, and never
// beginning "From ".
#include <gtest/gtest.h>

#include <string>

#include "mail/quoted_printable.h"

namespace kestron {
namespace {

TEST(QuotedPrintable, LinesStayWithin76AndDecodeBack) {
  struct Case {
    std::string lines;
    std::string encoded;
  };
  const Case cases[] = {
      {"plain\n", "plain\n"},
      {"a=b\n", "a=3Db\n"},
      {"end \n", "end=20\n"},
      {"tab\t\n", "tab=09\n"},
      {"\xC3\xBC\n", "=C3=BC\n"},
      {std::string(80, 'x') + "\n",
       std::string(75, 'x') + "=\n" + std::string(5, 'x') + "\n"},
      {std::string(76, 'x') + "\n", std::string(76, 'x') + "\n"},
      {std::string(74, 'x') + "==\n", std::string(74, 'x') + "=\n=3D=3D\n"},
      {"\n", "\n"},
      // No written line begins "From " behind any ">".
      {"From x\n", "=46rom x\n"},
      {">>From x\n", "=3E>From x\n"},
      {"Fromage\n>From\n", "Fromage\n>From\n"},
      {std::string(75, 'x') + "From y\n", std::string(75, 'x') + "=\n=46rom y\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendQuotedPrintable(c.lines, out);
    EXPECT_EQ(out, c.encoded) << c.lines;
  }
}

}  // namespace
}  // namespace kestron
