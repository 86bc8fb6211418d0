// A mail body part rendered from a copy and from a body lent where it
// lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/mail_body.h"
#include "mail/mail_writer.h"
#include "output/text_writer.h"
#include "platform/memory_host.h"

namespace kestron {
namespace {

// A body lent where it lies gives the lines a copy of it gives, whatever
// the markup step does to it, and comes back byte for byte as it was; the
// renderer goes on from body to body either way.
std::string renderedBodies(const std::vector<std::string>& bodies,
                           const TextSettings& settings, MailFraming framing, bool lent) {
  MemoryHost host;
  {
    TextWriter out(ChannelKind::CreatedFile, host.createFile("OUT").file);
    MailWriter mail(out, framing);
    MailBodyRenderer renderer(settings);
    std::string copy;
    for (const std::string& body : bodies) {
      BodyPart part;
      std::string fields;
      if (lent) {
        std::string where = body;
        renderer.renderLent(where, part);
        appendPartFields(part, fields);
        mail.lines(fields, false);
        renderer.writeLentLines(part, mail);
        EXPECT_EQ(where, body) << "the lent body changed";
      } else {
        copy = body;
        renderer.renderSingle(copy, part);
        appendPartFields(part, fields);
        mail.lines(fields, false);
        renderer.writeLines(copy, part, mail);
      }
      mail.end();
    }
  }
  return host.files["OUT"];
}

TEST(MailBody, ALentBodyGivesTheLinesOfACopyAndComesBackAsItWas) {
  const std::string run = "The quick brown fox jumps over the lazy dog. ";
  std::string longText;
  while (longText.size() < 70000)
    longText += run + (longText.size() % 7 == 0 ? "\n" : "");
  // An "@" among the last three bytes of the first chunk.
  std::string seam = longText.substr(0, 32765) + "@l" + longText.substr(0, 2000);
  const std::vector<std::string> bodies = {
      "",
      run + run + run,
      "@lwide now " + run + run,
      "bold@b\x01 here, @@ kept, @bx not a code " + run,
      "caf\x82 " + run + "\r\n" + run,
      longText.substr(0, 40000),
      seam,
      longText,
      std::string("@b", 2),
  };
  for (int width : {0, 32, 79}) {
    for (MailFraming framing : {MailFraming::Mailbox, MailFraming::MessageFile}) {
      const TextSettings settings{ItemType::ForumThread, static_cast<int16_t>(width), 5};
      EXPECT_EQ(renderedBodies(bodies, settings, framing, true),
                renderedBodies(bodies, settings, framing, false))
          << "width " << width;
    }
  }
}

}  // namespace
}  // namespace kestron
