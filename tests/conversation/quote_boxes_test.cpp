/*
 * Checks the boxes that show a replied or forwarded message inside a conversation: what a press
 * sends, which background they take, how the author appears, and how the text is measured and cut.
 * The widgets are built directly over the services of the row fixture. Tests of size first ask a
 * box for its height at a fixed width, resize it to that, show it and deliver the posted events,
 * and only then measure the label inside. Colour and author tests change a notifier and read the
 * widget right after.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "conversation/messages/quote_frame.h"
#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/ui/skeleton.h"
#include "core/ui/theme.h"
#include "row_services_fixture.h"
#include "support/outside_text.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;

class QuoteBoxesTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  // Without a `rowTheme` the box belongs to no message row, as with a quote above the input, and
  // so has no lit state to follow.
  std::unique_ptr<UnifiedRepliedMessageWidget> quote(
      std::optional<core::UnifiedObjectId> id,
      core::ValueNotifier<CurrentMessageTheme>* rowTheme = nullptr,
      core::MessageSender sender = core::MessageNameSender{"Ann"}) {
    return std::make_unique<UnifiedRepliedMessageWidget>(services, std::move(id), "quoted", sender,
                                                         nullptr, rowTheme);
  }
  // Listens on the fixture's app events. The fixture comes from a base class, which is built
  // before this member.
  testing::EventRecorder events{fixture.appEvents};
};

TEST_F(QuoteBoxesTest, PressingAQuoteFocusesItsMessageOnceAndWithoutAnIdDoesNothing) {
  auto without = quote(std::nullopt);
  auto with = quote(fixture.telegram->id("m7"));
  // The boxes are never laid out here, so they get a size that puts the click at (10, 10) inside
  // them.
  without->resize(200, 40);
  with->resize(200, 40);
  QTest::mouseClick(without.get(), Qt::LeftButton, {}, {10, 10});
  QTest::mouseClick(with.get(), Qt::LeftButton, {}, {10, 10});
  events.waitFor(1);
  // One event has arrived by now. The extra time would let a second one show up, be it from a
  // repeated press or from the quote without an id.
  testing::pumpEvents(50ms);
  ASSERT_EQ(events.received.size(), 1u);
  EXPECT_EQ(events.received[0]->as<core::FocusMessage>()->messageId, fixture.telegram->id("m7"));
}

TEST_F(QuoteBoxesTest, InsideALitRowTheBackgroundIsThePagesAtHalfAboveTheInputNever) {
  const auto& colors = core::ui::appTheme().colors;
  QColor half = colors.background;
  half.setAlphaF(0.5);
  // Declared before the box that is given its address, so it outlives the box.
  core::ValueNotifier<CurrentMessageTheme> row;
  auto inRow = quote(std::nullopt, &row);
  auto aboveInput = quote(std::nullopt);
  EXPECT_EQ(inRow->backgroundColor(), colors.secondary);
  row.set({true});
  EXPECT_EQ(inRow->backgroundColor(), half);
  EXPECT_EQ(aboveInput->backgroundColor(), colors.secondary);
  row.set({false});
  EXPECT_EQ(inRow->backgroundColor(), colors.secondary);
}

TEST_F(QuoteBoxesTest, TheAuthorShowsLoadingUntilItsNameIsKnown) {
  auto mine = quote(std::nullopt, nullptr, core::MessageMyProfileSender{});
  // The sender is the user, whose name is not known before `setData` is called below, so a
  // placeholder stands in its place.
  EXPECT_TRUE(mine->findChild<core::ui::Skeleton*>());
  user.setData(core::UserEntity{.id = "u", .displayName = "Ada"});
  // No events are processed in between, so the placeholder has to be gone as soon as the user data
  // is set.
  EXPECT_FALSE(mine->findChild<core::ui::Skeleton*>());
  QStringList texts;
  for (auto* label : mine->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Ada"));
  EXPECT_TRUE(texts.contains("quoted"));

  UnifiedForwardedMessageWidget forwarded(services, std::nullopt,
                                          core::MessageChatSender{core::TelegramObjectId(42)}, nullptr);
  // Nothing in this test supplies a name for chat 42, so the placeholder must still be there after
  // the wait.
  testing::pumpEvents(100ms);
  EXPECT_TRUE(forwarded.findChild<core::ui::Skeleton*>());
}

// The chat list sizes a row by its height for the list's width, so the box must ask for the
// lines its text takes at the width it is given, with and without an attachment above.
TEST_F(QuoteBoxesTest, AForwardedTextThatWrapsIsAsTallAsItsLinesAtTheBoxWidth) {
  const QString text =
      "The north trail is open again after the storm. The hut at the top serves soup until "
      "four, and the last train down leaves the station at seven sharp.";
  for (const bool withPreview : {false, true}) {
    SCOPED_TRACE(withPreview);
    auto* preview = withPreview ? new QLabel("preview") : nullptr;
    UnifiedForwardedMessageWidget forwarded(services, text, core::MessageNameSender{"A hiker"},
                                            preview);
    constexpr int kWidth = 600;
    ASSERT_TRUE(forwarded.hasHeightForWidth());
    forwarded.resize(kWidth, forwarded.heightForWidth(kWidth));
    forwarded.show();
    // Delivers the pending layout requests, so that the label has its final size before it is
    // measured.
    QCoreApplication::sendPostedEvents();
    QLabel* shown = nullptr;
    for (auto* label : forwarded.findChildren<QLabel*>())
      if (label->text() == text) shown = label;
    ASSERT_TRUE(shown);
    // The label's height at its own width divided by the line spacing gives whole lines: 32 pixels
    // at a spacing of 16 are two.
    const int lines = shown->heightForWidth(shown->width()) / shown->fontMetrics().lineSpacing();
    // Makes sure the text wraps at this width, as a single line would prove nothing about the
    // height.
    EXPECT_GE(lines, 2);
    // A label may have a maximum height below what its text needs, so the smaller of the two is
    // required.
    EXPECT_GE(shown->height(), std::min(shown->heightForWidth(shown->width()), shown->maximumHeight()));
    // The label's bottom edge in the box's coordinates must lie within the box, or the last line
    // would be cut off.
    EXPECT_LE(shown->mapTo(&forwarded, QPoint(0, shown->height())).y(), forwarded.height());
  }
}

// A quote longer than three lines shows its first three, the third ending in "…", and the box
// asks for just those lines: a label centring the whole text showed its middle, cut through.
TEST_F(QuoteBoxesTest, ALongQuoteShowsItsFirstThreeLinesTheThirdEndingInAnEllipsis) {
  const QString fiveLines = "First line\nSecond line\nThird line\nFourth line\nFifth line";
  // Has no line breaks, so its three lines come from wrapping at the box width, unlike
  // `fiveLines`, where the breaks decide.
  const QString paragraph =
      "The north trail is open again after the storm. The hut at the top serves soup until four, "
      "the last train down leaves at seven, and the lake path stays closed until the bridge is "
      "mended next spring, so plan the loop the other way round this year.";
  struct Case {
    const char* name;
    QString text;
    bool forwarded;
  };
  for (const auto& c : {Case{"five lines, quoted", fiveLines, false},
                        Case{"five lines, forwarded", fiveLines, true},
                        Case{"long paragraph, quoted", paragraph, false},
                        Case{"long paragraph, forwarded", paragraph, true}}) {
    SCOPED_TRACE(c.name);
    const core::MessageNameSender author{"Ann"};
    std::unique_ptr<QWidget> box;
    if (c.forwarded)
      box = std::make_unique<UnifiedForwardedMessageWidget>(services, c.text, author, nullptr);
    else
      box = std::make_unique<UnifiedRepliedMessageWidget>(services, std::nullopt, c.text, author,
                                                          nullptr, nullptr);
    constexpr int kWidth = 260;
    box->resize(kWidth, box->heightForWidth(kWidth));
    box->show();
    QCoreApplication::sendPostedEvents();
    QLabel* shown = nullptr;
    // The shown text is shortened, so the label is found by the first ten characters, for example
    // "First line".
    for (auto* label : box->findChildren<QLabel*>())
      if (label->text().startsWith(c.text.left(10))) shown = label;
    ASSERT_TRUE(shown);
    const QString text = shown->text();
    if (c.text == fiveLines) {
      EXPECT_EQ(text.toStdString(), "First line\nSecond line\nThird line…");
    }
    ASSERT_TRUE(text.endsWith("…")) << text.toStdString();
    // Without the ellipsis, and without space left before it, the shown text must be the beginning
    // of the full one.
    EXPECT_TRUE(c.text.startsWith(text.chopped(1).trimmed())) << text.toStdString();
    // Three lines, drawn from the top and not cut by the box.
    const int lineSpacing = shown->fontMetrics().lineSpacing();
    // The rectangle is far taller than needed, so only the label's width limits how the text is
    // laid out.
    const QRect drawn = shown->fontMetrics().boundingRect(QRect(0, 0, shown->width(), 10000),
                                                          Qt::TextWordWrap, text);
    // Adding half a line rounds to the nearest count: at a spacing of 16 a height of 46 gives 54 /
    // 16 = 3, where plain division would give 2.
    EXPECT_EQ((drawn.height() + lineSpacing / 2) / lineSpacing, 3) << text.toStdString();
    EXPECT_TRUE(shown->alignment() & Qt::AlignTop);
    EXPECT_GE(shown->height(), drawn.height());
    EXPECT_LE(shown->mapTo(box.get(), QPoint(0, shown->height())).y(), box->height());
  }
}

// A quote built on purpose from escaped pieces keeps its formatting when it is cut.
TEST_F(QuoteBoxesTest, AFormattedQuoteIsCutToThreeLinesAndKeepsItsFormatting) {
  QWidget host;
  auto* quote =
      quoteText("<b>First</b><br>Second<br>Third<br>Fourth<br>Fifth", &host, Qt::RichText);
  quote->resize(200, quote->heightForWidth(200));
  auto* label = qobject_cast<QLabel*>(quote);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->textFormat(), Qt::RichText);
  // Compares the text as a reader sees it, where each break tag counts as the end of a line.
  EXPECT_EQ(testing::shownText(*label).toStdString(), "First\nSecond\nThird…");
  // The bold is looked for as a font weight in the label's markup, since cutting may write it in
  // another form than the b tag it came from.
  EXPECT_TRUE(label->text().contains("font-weight")) << label->text().toStdString();
}

}  // namespace
}  // namespace lumra::conversation
