/*
 * Checks how formatted text with entities is cut into segments, styled, and inserted into a
 * QTextDocument. Offsets and lengths count UTF-16 code units: segments() splits the text wherever
 * the set of covering entities changes, getSpan() turns a segment's types into character formats,
 * and toSpan() joins the results under one parent. Links are tested for which targets may be
 * opened, custom emoji for the image that replaces them. Emoji images arrive asynchronously, so
 * those tests wait for the document resource or the draw call.
 */
#include "telegram/engine/text/formatted_text_spans.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include "testing/in_memory_account/in_memory_account.h"
#include "platform/url_opener/recording_url_opener.h"
#include "telegram/engine/providers/entity_providers.h"
#include "support/test_support.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::waitUntil;

json entity(int offset, int length, json type) {
  return {{"@type", "textEntity"}, {"offset", offset}, {"length", length}, {"type", type}};
}
json type(const char* name) { return {{"@type", name}}; }
json textUrl(const char* url) { return {{"@type", "textEntityTypeTextUrl"}, {"url", url}}; }
json formatted(const QString& text, json entities) {
  return {{"@type", "formattedText"}, {"text", text.toStdString()}, {"entities", entities}};
}

// Four different colours, so a test can tell which one was applied. The 20 pixel font size is also
// the size expected of custom emoji images.
FormattedTextStyle style() {
  QFont font("DejaVu Sans");
  font.setPixelSize(20);
  return {{font, QColor("#eeeeee")}, QColor("#3366ff"), QColor("#222222"), QColor("#ffcc00")};
}

// Each segment as "start-end:type,type".
QStringList describe(const QList<FormattedTextEntity>& segments) {
  QStringList out;
  for (const auto& s : segments) {
    QStringList types;
    // Drops the 14 characters of "textEntityType", so "textEntityTypeBold" becomes "Bold". A
    // segment without types ends in a bare colon, as in "8-11:".
    for (const auto& t : s.types) types << QString::fromStdString(t["@type"].get<std::string>()).mid(14);
    out << QString("%1-%2:%3").arg(s.offset).arg(s.offset + s.codeUnits.size()).arg(types.join(","));
  }
  return out;
}

TEST(FormattedTextSpansTest, SegmentsCarryExactlyTheTypesCoveringThem) {
  struct Case {
    const char* name;
    QString text;
    json entities;
    QStringList expected;
  };
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \x80 escape. The result has 4 code units: a, two for the emoji, b.
  const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");  // a, surrogate pair, b
  // In the first case bold covers 0-5 and italic 3-8, which cuts the 11 characters at 3, 5 and 8.
  // Types are listed in the order of their entities, and uncovered text still forms a segment, so
  // the segments add up to the whole text.
  const Case cases[] = {
      {"partly overlapping", "abcdefghijk",
       {entity(0, 5, type("textEntityTypeBold")), entity(3, 5, type("textEntityTypeItalic"))},
       {"0-3:Bold", "3-5:Bold,Italic", "5-8:Italic", "8-11:"}},
      {"nested", "see link here",
       {entity(4, 9, textUrl("https://a.org")), entity(4, 4, type("textEntityTypeBold"))},
       {"0-4:", "4-8:TextUrl,Bold", "8-13:TextUrl"}},
      {"pair counts two units", emoji, {entity(1, 2, type("textEntityTypeBold"))},
       {"0-1:", "1-3:Bold", "3-4:"}},
      {"range past the text is cut", "abc", {entity(1, 99, type("textEntityTypeItalic"))},
       {"0-1:", "1-3:Italic"}},
      {"empty text", "", {entity(0, 3, type("textEntityTypeBold"))}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(FormattedTextSpans::segments(formatted(c.text, c.entities))), c.expected);
  }
  // An entity over empty text must not produce a child, not even an empty one.
  EXPECT_TRUE(FormattedTextSpans::toSpan(formatted("", json::array({entity(0, 1, type("textEntityTypeBold"))})), style())
                  .children.isEmpty());
}

TEST(FormattedTextSpansTest, SplitSegmentsDoNotShareLaterTypes) {
  // The bold list is shared by both halves after the italic split; italic must reach only one.
  const auto segments = FormattedTextSpans::segments(formatted(
      "abcd", {entity(0, 4, type("textEntityTypeBold")), entity(2, 2, type("textEntityTypeItalic"))}));
  // Were the list of types shared and not copied at the split, italic would show up in "0-2" as
  // well.
  EXPECT_EQ(describe(segments), (QStringList{"0-2:Bold", "2-4:Bold,Italic"}));
}

TEST(FormattedTextSpansTest, SurrogatePairIsKeptWholeAndABoundaryInsideOneIsReported) {
  const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
  {
    testing::EngineLogCapture log;
    // The entity covers both halves of the pair, so the cuts fall at 1 and 3 and the emoji stays
    // in one segment.
    const auto span = FormattedTextSpans::toSpan(
        formatted(text, {entity(1, 2, type("textEntityTypeBold"))}), style());
    ASSERT_EQ(span.children.size(), 3);
    EXPECT_EQ(span.children[1].text, QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_TRUE(log.lines().filter("conversion failed").isEmpty());
  }
  testing::EngineLogCapture log;
  // Bold ends at 2, between the two surrogates. Each side then holds half a pair and can't be
  // converted, so both segments show the placeholder and two failures are logged.
  const auto span = FormattedTextSpans::toSpan(
      formatted(text, {entity(0, 2, type("textEntityTypeBold"))}), style());
  ASSERT_EQ(span.children.size(), 2);
  EXPECT_EQ(span.children[0].text, "[Invalid text entity]");
  EXPECT_EQ(span.children[1].text, "[Invalid text entity]");
  EXPECT_EQ(log.lines().filter("FormattedTextEntity UTF-16 conversion failed").size(), 2);
}

TEST(FormattedTextSpansTest, EachTypeChangesTheStyleAsItShould) {
  // The lambdas below capture this style by reference to compare colours with it.
  const auto s = style();
  struct Case {
    json types;
    std::function<bool(const QTextCharFormat&)> holds;
  };
  // Types apply in list order. Underline and strikethrough replace each other, so the later one
  // wins, while bold adds to a link and leaves its colour, underline and address alone. A spoiler
  // looks like ordinary text.
  const Case cases[] = {
      {{type("textEntityTypeBold")}, [](auto& f) { return f.fontWeight() == 700; }},
      {{type("textEntityTypeItalic")}, [](auto& f) { return f.fontItalic(); }},
      {{type("textEntityTypeCode")},
       [](auto& f) { return f.fontFamilies().toStringList() == QStringList{"Roboto Mono"} && f.fontWeight() == 500; }},
      {{type("textEntityTypeMention")},
       [&](auto& f) { return f.foreground().color() == s.linkColor && !f.fontUnderline(); }},
      {{type("textEntityTypeBotCommand")},
       [&](auto& f) { return f.underlineColor() == s.linkColor && f.fontUnderline() && !f.isAnchor(); }},
      {{type("textEntityTypeUnderline"), type("textEntityTypeStrikethrough")},
       [](auto& f) { return f.fontStrikeOut() && !f.fontUnderline(); }},
      {{type("textEntityTypeStrikethrough"), type("textEntityTypeUnderline")},
       [](auto& f) { return !f.fontStrikeOut() && f.fontUnderline(); }},
      {{textUrl("https://a.org"), type("textEntityTypeBold")},
       [&](auto& f) {
         return f.fontWeight() == 700 && f.foreground().color() == s.linkColor && f.fontUnderline() &&
                f.anchorHref() == "https://a.org";
       }},
      {{type("textEntityTypeSpoiler")},
       [&](auto& f) { return f.foreground().color() == s.textStyle.color && !f.fontUnderline(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.types.dump());
    const FormattedTextEntity segment{"text", 0, QList<json>(c.types.begin(), c.types.end())};
    const auto spans = segment.getSpan(s);
    ASSERT_EQ(spans.size(), 1);
    EXPECT_TRUE(c.holds(spans[0].format));
  }
}

TEST(FormattedTextSpansTest, QuoteIsSetApartOnItsOwnLines) {
  const auto s = style();
  // The quote becomes three children: a line break with indentation, the text with its closing
  // quotation mark, and a final line break. All three carry the quote's colours and line height.
  const auto span = FormattedTextSpans::toSpan(
      formatted("abc", {entity(0, 3, type("textEntityTypeBlockQuote"))}), s);
  ASSERT_EQ(span.children.size(), 3);
  EXPECT_EQ(span.children[0].text, "\n\t\t\t");
  EXPECT_EQ(span.children[1].text, "abc \"");
  EXPECT_EQ(span.children[2].text, "\n");
  for (const auto& child : span.children) {
    EXPECT_EQ(child.format.background().color(), s.quoteBackgroundColor);
    EXPECT_EQ(child.format.foreground().color(), s.quoteTextColor);
    EXPECT_EQ(child.lineHeight, 140);
  }
}

TEST(FormattedTextSpansTest, OnlyTheQuotesOwnLinesTakeItsLineHeight) {
  // A quote inside a paragraph, then two paragraphs.
  const QString text = "one two\nthree\nfour";
  // Quotes "two", at 4-7, in the middle of the first line, so the quote's own line breaks have to
  // split that paragraph.
  const auto span = FormattedTextSpans::toSpan(
      formatted(text, {entity(4, 3, type("textEntityTypeBlockQuote"))}), style());
  QTextDocument document;
  QTextCursor cursor(&document);
  span.insertInto(cursor, {});
  QStringList heights;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const auto format = block.blockFormat();
    // Writes each block as "text=height", with "-" where no proportional line height is set.
    heights << block.text() + "=" +
                   (format.lineHeightType() == QTextBlockFormat::ProportionalHeight
                        ? QString::number(format.lineHeight())
                        : "-");
  }
  // The quote's leading break ends "one " and its trailing break opens a new block. The original
  // text goes on with its own line break, which leaves that block empty before "three". Line
  // height belongs to a whole block, so it must not spill over to the neighbours.
  EXPECT_EQ(heights, (QStringList{"one =-", "\t\t\ttwo \"=140", "=-", "three=-", "four=-"}));
}

TEST(FormattedTextSpansTest, OnlyAllowedLinksAreTappableAndOpened) {
  struct Case {
    const char* text;
    json type;
    const char* target;  // empty: drawn as plain text, opens nothing
  };
  const Case cases[] = {
      {"example.com/a", type("textEntityTypeUrl"), "http://example.com/a"},
      {"https://a.org/x?y=1", type("textEntityTypeUrl"), "https://a.org/x?y=1"},
      {"here", textUrl("tg://resolve?domain=lumra"), "tg://resolve?domain=lumra"},
      {"+1 234 567", type("textEntityTypePhoneNumber"), "tel:+1%20234%20567"},
      {"ann@example.com", type("textEntityTypeEmailAddress"), "mailto:ann@example.com"},
      {"click", textUrl("javascript:alert(1)"), ""},
      {"open", textUrl("file:///etc/passwd"), ""},
      {"javascript:alert(1)", type("textEntityTypeUrl"), ""},
      {"#tag", type("textEntityTypeHashtag"), ""},
  };
  const auto s = style();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const FormattedTextEntity segment{c.text, 0, {c.type}};
    const auto spans = segment.getSpan(s);
    ASSERT_EQ(spans.size(), 1);
    const auto target = spans[0].tapTarget();
    platform::RecordingUrlOpener opener;
    // Goes through the stored anchorHref, as a tap would, and so checks that the href leads back
    // to the same target.
    if (target) FormattedTextSpans::openTapTarget(spans[0].format.anchorHref(), opener);
    // Tests the first character: an empty target string starts with the terminating null.
    if (*c.target) {
      ASSERT_TRUE(target);
      EXPECT_EQ(target->toEncoded(), c.target);
      EXPECT_EQ(opener.openedUrls(), QList<QUrl>{*target});
    } else {
      EXPECT_FALSE(target);
      // A hashtag opens nothing either, but it is exempt from the requirement to look like plain
      // text that refused links must meet.
      if (c.type["@type"] != "textEntityTypeHashtag") {
        EXPECT_EQ(spans[0].format.foreground().color(), s.textStyle.color);
        EXPECT_FALSE(spans[0].format.fontUnderline());
      }
    }
  }
  platform::RecordingUrlOpener opener;
  // openTapTarget() has to check the address itself, since an href can reach it without passing
  // tapTarget().
  FormattedTextSpans::openTapTarget("javascript:alert(1)", opener);
  FormattedTextSpans::openTapTarget("not a uri at all", opener);
  EXPECT_TRUE(opener.openedUrls().isEmpty());
}

// Stands in for the sticker thumbnail view, which lands separately: a plain square image.
CustomEmojiSource standInEmojiSource(std::vector<std::pair<json, int>>& drawn) {
  return {
      [](std::int64_t id) -> QCoro::Task<std::optional<json>> {
        // Just one id has a sticker; any other stands for an emoji that can't be found.
        if (id != 42) co_return std::nullopt;
        co_return json{{"@type", "sticker"}, {"emoji", "🙂"}};
      },
      [&drawn](json sticker, int size) -> QCoro::Task<QImage> {
        drawn.emplace_back(sticker, size);
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        co_return image;
      }};
}

TEST(FormattedTextSpansTest, CustomEmojiInBoldShowsItsImageAtTheFontSize) {
  std::vector<std::pair<json, int>> drawn;
  const json emoji = {{"@type", "textEntityTypeCustomEmoji"}, {"custom_emoji_id", "42"}};
  const json missing = {{"@type", "textEntityTypeCustomEmoji"}, {"custom_emoji_id", "7"}};
  // The text has 6 code units: "ab" at 0-2, the known emoji at 2-4 and the missing one at 4-6.
  // Bold spans them all, giving three segments.
  const auto span = FormattedTextSpans::toSpan(
      formatted("ab🙂🙂", {entity(0, 6, type("textEntityTypeBold")), entity(2, 2, emoji),
                          entity(4, 2, missing)}),
      style());
  ASSERT_EQ(span.children.size(), 3);

  QTextDocument document;
  QTextCursor cursor(&document);
  span.insertInto(cursor, standInEmojiSource(drawn));
  // Each emoji collapses from two code units to a single replacement character, so positions in
  // the document no longer match entity offsets.
  ASSERT_EQ(document.toPlainText(), QString("ab") + QChar::ObjectReplacementCharacter +
                                        QChar::ObjectReplacementCharacter);
  QTextCursor at(&document);
  // charFormat() describes the character before the cursor, so position 3 reads the first emoji
  // and position 4 the second.
  at.setPosition(3);
  const auto image = at.charFormat().toImageFormat();
  EXPECT_TRUE(image.isValid());
  EXPECT_EQ(image.width(), 20);
  EXPECT_EQ(image.height(), 20);
  // Bold from the enclosing entity survives on the image, so formats merge for emoji as they do
  // for text.
  EXPECT_EQ(image.fontWeight(), 700);
  EXPECT_EQ(image.verticalAlignment(), QTextCharFormat::AlignBottom);

  const QUrl name(image.name());
  // The placeholder is inserted first and the image is stored under its name once drawn, hence the
  // wait.
  waitUntil([&] { return document.resource(QTextDocument::ImageResource, name).isValid(); });
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].first["@type"], "sticker");
  EXPECT_EQ(drawn[0].second, 20);
  EXPECT_EQ(document.resource(QTextDocument::ImageResource, name).value<QImage>().size(),
            QSize(20, 20));
  // The emoji without a sticker keeps its place in the text but never gets an image; the count of
  // one draw above agrees.
  at.setPosition(4);
  EXPECT_FALSE(
      document.resource(QTextDocument::ImageResource, QUrl(at.charFormat().toImageFormat().name()))
          .isValid());
}

TEST(FormattedTextSpansTest, CustomEmojiStickerComesFromTheAccountsStickers) {
  testing::InMemoryAccount account;
  StickersProvider stickers;
  testing::await(stickers.attach(account.toolbox()));
  account.answer("getCustomEmojiStickers",
                 {{"@type", "stickers"}, {"stickers", {{{"@type", "sticker"}, {"id", "9"}}}}});
  std::vector<std::pair<json, int>> drawn;
  const auto source = CustomEmojiSource::fromStickers(
      stickers, standInEmojiSource(drawn).drawSticker);
  // This id is above 2^53, so passing it through a double would alter it. It has to arrive in the
  // request digit for digit, as a string.
  const json emoji = {{"@type", "textEntityTypeCustomEmoji"}, {"custom_emoji_id", "5000000000000000001"}};
  QTextDocument document;
  QTextCursor cursor(&document);
  FormattedTextSpans::toSpan(formatted("🙂", {entity(0, 2, emoji)}), style()).insertInto(cursor, source);
  waitUntil([&] { return !drawn.empty(); });
  EXPECT_EQ(drawn[0].first["id"], "9");
  EXPECT_EQ(account.sent()[0]["custom_emoji_ids"], json::array({"5000000000000000001"}));
}

}  // namespace
}  // namespace lumra::telegram

namespace lumra::telegram {
namespace {

TEST(FormattedTextStyleTest, MessageStyleComesFromTheChatStylesAndTheme) {
  core::ui::Theme theme;
  theme.colors = core::ui::ColorScheme::darkNeutral();
  const core::ui::ChatsTextStyles styles(theme);
  const auto style = FormattedTextStyle::forMessage(styles);
  EXPECT_EQ(style.textStyle, styles.message().message);
  EXPECT_EQ(style.linkColor, styles.message().messageLinkColor);
  EXPECT_EQ(style.quoteBackgroundColor, theme.colors.secondary);
  EXPECT_EQ(style.quoteTextColor, theme.colors.primary);
  // Guards the two lines before it: if the scheme used one colour for both roles, swapped quote
  // colours would go unnoticed.
  EXPECT_NE(style.quoteBackgroundColor, style.quoteTextColor);
}

}  // namespace
}  // namespace lumra::telegram
