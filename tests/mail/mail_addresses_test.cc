// Stored names and addresses as mailboxes of an address field, and the
// envelope sender of an mbox "From " line.
#include <gtest/gtest.h>

#include <string>

#include "mail/mail_addresses.h"
#include "mail/mail_headers.h"

namespace kestron {
namespace {

TEST(MailAddresses, EveryNameAndAddressMapsToAMailboxThatParses) {
  struct Case {
    std::string name;
    std::string address;
    std::string field;
  };
  const Case cases[] = {
      {"Ann Lee", "A100", "From: Ann Lee <A100@kestron.invalid>\n"},
      {"Ann Lee", "ann@example.com", "From: Ann Lee <ann@example.com>\n"},
      {"", "A100", "From: A100@kestron.invalid\n"},
      // An empty address is a group of the name without members.
      {"All", "", "From: All:;\n"},
      {"", "", "From: \"\":;\n"},
      {"Lee, Ann", "", "From: \"Lee, Ann\":;\n"},
      {"M\x81ller", "", "From: =?utf-8?Q?M=C3=BCller?= :;\n"},
      // No local part needs quotes: what is not atom text is "=XX".
      {"Lee, Ann", "76543,210", "From: \"Lee, Ann\" <76543=2C210@kestron.invalid>\n"},
      {"Ann \"Rose\" Lee", "a\"b\\c",
       "From: \"Ann \\\"Rose\\\" Lee\" <a=22b=5Cc@kestron.invalid>\n"},
      {"<x@y>;", "a;b<c>", "From: \"<x@y>;\" <a=3Bb=3Cc=3E@kestron.invalid>\n"},
      {"M\x81ller", "M\x81ller",
       "From: =?utf-8?Q?M=C3=BCller?= <M=81ller@kestron.invalid>\n"},
      {"=?utf-8?B?QQ==?=", "a=b",
       "From: =?utf-8?Q?=3D=3Futf-8=3FB=3FQQ=3D=3D=3F=3D?= <a=3Db@kestron.invalid>\n"},
      {"x", ".lead", "From: x <=2Elead@kestron.invalid>\n"},
      {"x", "a.b c", "From: x <a=2Eb=20c@kestron.invalid>\n"},
      // Our own domain in any case, and an address a reader would decode
      // as an encoded word, are mapped.
      {"x", "x@kestron.invalid", "From: x <x=40kestron=2Einvalid@kestron.invalid>\n"},
      {"x", "x@KESTRON.Invalid", "From: x <x=40KESTRON=2EInvalid@kestron.invalid>\n"},
      {"x", "=?utf-8?q?a=40b.c?=@example.com",
       "From: x <=3D?utf-8?q?a=3D40b=2Ec?=3D=40example=2Ecom@kestron.invalid>\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    HeaderField field("From", out);
    addMailbox(field, c.name, c.address);
    field.end();
    EXPECT_EQ(out, c.field) << c.name << " / " << c.address;
  }
  EXPECT_EQ(envelopeSenderOf("A100@kestron.invalid"), "A100@kestron.invalid");
  EXPECT_EQ(envelopeSenderOf("\"a b\"@kestron.invalid"), "MAILER-DAEMON");
  EXPECT_EQ(envelopeSenderOf(bareAddressOf("")), "MAILER-DAEMON");
  // Entries of a list, each ended by its comma.
  std::string out;
  HeaderField field("To", out);
  addMailbox(field, "All", "", ",");
  addMailbox(field, "Bob", "B200");
  field.end();
  EXPECT_EQ(out, "To: All:;, Bob <B200@kestron.invalid>\n");
}

}  // namespace
}  // namespace kestron
