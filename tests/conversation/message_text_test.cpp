#include "conversation/messages/message_text.h"

#include <gtest/gtest.h>

#include "conversation/messages/message_links.h"
#include "platform/url_opener/recording_url_opener.h"

namespace lumra::conversation {
namespace {

struct LinkCase {
  QString text;
  std::vector<TextSegment> segments;
};

TextSegment plain(const QString& text) {
  return {text, std::nullopt};
}
TextSegment link(const QString& text, const QString& url) {
  return {text, QUrl(url)};
}

TEST(MessageTextTest, DetectsWebAndEmailAddressesAsLinks) {
  const LinkCase cases[] = {
      {"see example.com.", {plain("see "), link("example.com", "http://example.com"), plain(".")}},
      {"https://www.x.org/a", {link("www.x.org/a", "https://www.x.org/a")}},
      {"go to http://x.org/a?b=1, then",
       {plain("go to "), link("x.org/a?b=1", "http://x.org/a?b=1"), plain(", then")}},
      {"version 1.2", {plain("version 1.2")}},
      {"write ann@x.io", {plain("write "), link("ann@x.io", "mailto:ann@x.io")}},
      {"javascript:alert(1)", {plain("javascript:alert(1)")}},
      {"line\nwww.x.org", {plain("line\n"), link("www.x.org", "http://www.x.org")}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(detectLinks(c.text, looseUrl(c.text)), c.segments);
  }
}

TEST(MessageTextTest, OpensOnlyWebAndMailLinksThePlatformCanOpen) {
  platform::RecordingUrlOpener opener;
  opener.unopenable = {QUrl("https://blocked.example")};
  MessageText text("see example.com", opener);
  for (const auto* address : {"http://example.com", "mailto:ann@x.io", "javascript:alert(1)",
                              "file:///etc/passwd", "https://blocked.example"})
    text.openLink(QUrl(address));
  EXPECT_EQ(opener.openedUrls(),
            QList<QUrl>({QUrl("http://example.com"), QUrl("mailto:ann@x.io")}));
}

TEST(MessageTextTest, KeptHeightsAreTheLabelsOwnAndFollowFontAndMargins) {
  platform::RecordingUrlOpener opener;
  MessageText text("a message long enough to wrap over a few lines when narrow, see example.com",
                   opener);
  const auto check = [&](const char* after) {
    for (int width : {40, 120, 400, 120, 40})
      EXPECT_EQ(text.heightForWidth(width), text.QLabel::heightForWidth(width)) << after << width;
  };
  check("first");
  QFont big = text.font();
  big.setPixelSize(40);
  text.setFont(big);
  check("font");
  text.setContentsMargins(0, 10, 0, 10);
  check("margins");
}

}  // namespace
}  // namespace lumra::conversation
