/*
 * Tests link detection, link opening, and the size and look of a message label. Detection and
 * opening are checked against fixed expected lists, the opening through an opener that records
 * what it was given. Size and drawing are checked against QLabel: showSame copies the text's
 * markup and look onto a plain label, and both must then give equal hints and equal pixels. The
 * last test compares a text with its own QLabel base instead, after each change to it. Openers are
 * declared before the texts that receive them, so they outlive those texts.
 */
#include "conversation/messages/message_text.h"

#include <gtest/gtest.h>

#include "conversation/messages/message_links.h"
#include "platform/url_opener/recording_url_opener.h"

namespace lumra::conversation {
namespace {

struct LinkCase {
  // The expected segments stand in text order, and an empty text expects no segments at all rather
  // than one empty segment.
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
  // The javascript and file addresses are not listed here, so something other than this setting
  // has to keep them out of the opened list.
  opener.unopenable = {QUrl("https://blocked.example")};
  MessageText text("see example.com", opener);
  for (const auto* address : {"http://example.com", "mailto:ann@x.io", "javascript:alert(1)",
                              "file:///etc/passwd", "https://blocked.example"})
    text.openLink(QUrl(address));
  EXPECT_EQ(opener.openedUrls(),
            QList<QUrl>({QUrl("http://example.com"), QUrl("mailto:ann@x.io")}));
}

// A label as QLabel shows the text's markup, with the text's look.
void showSame(QLabel& label, const MessageText& text) {
  // The label gets a one-time copy, so showSame has to run after the last change to the text's
  // look or content.
  label.setFont(text.font());
  label.setPalette(text.palette());
  label.setWordWrap(text.wordWrap());
  // Left at Qt::AutoText, a QLabel guesses from the string whether it is markup, and could lay out
  // the same string by other rules.
  label.setTextFormat(Qt::RichText);
  label.setText(text.text());
  // QLabel accepts setSelection only when its flags make the text selectable, so the drawing test
  // depends on this copy.
  label.setTextInteractionFlags(text.textInteractionFlags());
  label.setAlignment(text.alignment());
  label.setContentsMargins(text.contentsMargins());
  label.setMargin(text.margin());
}

// The hints a layout asks, for a few widths from none to wider than any line.
void expectSameHints(const QLabel& actual, const QLabel& expected, const char* after) {
  EXPECT_EQ(actual.sizeHint(), expected.sizeHint()) << after;
  EXPECT_EQ(actual.minimumSizeHint(), expected.minimumSizeHint()) << after;
  // 121 and 40 come again after 400, so a height remembered from another width would show up as a
  // mismatch.
  for (int width : {0, 1, 40, 121, 400, 121, 40, 3000})
    EXPECT_EQ(actual.heightForWidth(width), expected.heightForWidth(width))
        << after << " " << width;
}

TEST(MessageTextTest, HintsAreThoseOfALabelShowingTheSameText) {
  platform::RecordingUrlOpener opener;
  // The list mixes explicit line breaks, leading spaces and a tab, links, markup typed as text,
  // and a word with no place to break.
  const QString texts[] = {
      "",
      "ok",
      "see you at the station at nine",
      "a message long enough to wrap over a few lines when narrow, with words of every length "
      "and a\nbreak in the middle, then more words after it to fill the last line",
      "line one\n\n  indented line three\ttabbed",
      "\U0001F44D\U0001F3FD sounds good \U0001F389\U0001F389 \u2764\uFE0F",
      "see example.com, www.x.org/a?b=1 or write ann@x.io",
      "<b>not bold</b> & <i>not</i> <a href=\"x\">markup</a>",
      "averyveryverylongwordthatcannotbreakanywhereatallevenwhenthelabelisnarrow",
      "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd and more",
  };
  for (const auto& message : texts) {
    SCOPED_TRACE(message.toStdString());
    MessageText text(message, opener);
    QLabel label;
    showSame(label, text);
    expectSameHints(text, label, "table");
  }
}

TEST(MessageTextTest, DrawsWhatALabelShowingTheSameTextDraws) {
  platform::RecordingUrlOpener opener;
  const QString texts[] = {
      "ok",
      "a message long enough to wrap over a few lines when narrow, with a\nbreak and "
      "example.com in it",
      "line one\n\n  indented line three\ttabbed",
      "\U0001F44D\U0001F3FD sounds good \u2764\uFE0F see www.x.org/a?b=1",
  };
  struct Shape {
    int width;
    int extraHeight;  // beyond the height for the width: the text stands centred in it
    int selectionStart;
    int selectionLength;
  };
  // Widths go 300, 120, 120, 300, 120 on the same two widgets, so a layout or selection left over
  // from the shape before would show in the picture.
  const Shape shapes[] = {
      {300, 0, 0, 0}, {120, 0, 0, 0}, {120, 30, 0, 0}, {300, 0, 2, 11}, {120, 30, 5, 20}};
  for (const auto& message : texts) {
    MessageText text(message, opener);
    QLabel label;
    showSame(label, text);
    for (const auto& shape : shapes) {
      SCOPED_TRACE(message.toStdString() + " at " + std::to_string(shape.width));
      const QSize size(shape.width, text.heightForWidth(shape.width) + shape.extraHeight);
      text.resize(size);
      label.resize(size);
      const int length = int(text.selectionText().size());
      // Clamping keeps one table usable for texts of any length. With a length of 2, the shape
      // {120, 30, 5, 20} gives start 2 and selected 0, so nothing is selected.
      const int start = std::min(shape.selectionStart, length);
      const int selected = std::min(shape.selectionLength, length - start);
      text.setSelection(start, selected);
      label.setSelection(start, selected);
      // grab renders a widget that was never shown, so no window is needed. The images must match
      // in every pixel.
      EXPECT_EQ(text.grab().toImage(), label.grab().toImage());
    }
  }
  // After the text and the look change as well.
  MessageText text("short, then <b>not bold</b>", opener);
  text.setText("<span>a different text, see example.com</span>");
  text.setAlignment(Qt::AlignRight | Qt::AlignBottom);
  // Left and right differ, so swapping them would move the text. With the margin of 5 on each
  // side, a width of 200 leaves 200 - 3 - 7 - 10 = 180 for the text.
  text.setContentsMargins(3, 10, 7, 10);
  text.setMargin(5);
  QLabel label;
  showSame(label, text);
  text.resize(200, 90);
  label.resize(200, 90);
  EXPECT_EQ(text.grab().toImage(), label.grab().toImage());
}

TEST(MessageTextTest, HintsFollowTextFontAndMargins) {
  platform::RecordingUrlOpener opener;
  MessageText text("a message long enough to wrap over a few lines when narrow, see example.com",
                   opener);
  const auto check = [&](const char* after) {
    // The qualified call skips virtual dispatch, so QLabel's own calculation on this very object
    // gives the expected value.
    EXPECT_EQ(text.sizeHint(), text.QLabel::sizeHint()) << after;
    EXPECT_EQ(text.minimumSizeHint(), text.QLabel::minimumSizeHint()) << after;
    for (int width : {40, 120, 400, 120, 40})
      EXPECT_EQ(text.heightForWidth(width), text.QLabel::heightForWidth(width))
          << after << " " << width;
  };
  // Checking before the first change matters: any size remembered here would be stale after the
  // setters below, and the next check would catch it.
  check("first");
  text.setText("<span>a different text, shorter</span>");
  check("text");
  QFont big = text.font();
  big.setPixelSize(40);
  text.setFont(big);
  check("font");
  text.setContentsMargins(3, 10, 7, 10);
  check("contents margins");
  text.setMargin(5);
  check("margin");
  text.setAlignment(Qt::AlignCenter);
  check("alignment");
}

}  // namespace
}  // namespace lumra::conversation
