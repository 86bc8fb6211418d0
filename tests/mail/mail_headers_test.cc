// Header fields folded at their spaces, store text encoded where it
// cannot stand as it is.
#include <gtest/gtest.h>

#include <string>

#include "mail/mail_headers.h"

namespace kestron {
namespace {

TEST(MailHeaders, FieldsFoldAtSpacesAndEncodeWhatCannotStand) {
  struct Case {
    std::string subject;
    std::string field;
  };
  const Case cases[] = {
      {"", "Subject:\n"},
      {"Pruning roses", "Subject: Pruning roses\n"},
      {"=?utf-8?B?QQ==?=", "Subject: =?utf-8?Q?=3D=3Futf-8=3FB=3FQQ=3D=3D=3F=3D?=\n"},
      {" lead", "Subject: =?utf-8?Q?_lead?=\n"},
      {"two  spaces", "Subject: =?utf-8?Q?two__spaces?=\n"},
      {std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c'),
       "Subject: " + std::string(30, 'a') + " " + std::string(30, 'b') + "\n " +
           std::string(30, 'c') + "\n"},
      // A word longer than a line stands alone on its line.
      {std::string(90, 'x') + " y", "Subject: " + std::string(90, 'x') + "\n y\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    appendTextField("Subject", c.subject, out);
    EXPECT_EQ(out, c.field) << c.subject;
  }
}

}  // namespace
}  // namespace kestron
