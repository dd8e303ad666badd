#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/ui/skeleton.h"
#include "core/ui/theme.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;

class QuoteBoxesTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  std::unique_ptr<UnifiedRepliedMessageWidget> quote(
      std::optional<core::UnifiedObjectId> id,
      core::ValueNotifier<CurrentMessageTheme>* rowTheme = nullptr,
      core::MessageSender sender = core::MessageNameSender{"Ann"}) {
    return std::make_unique<UnifiedRepliedMessageWidget>(services, std::move(id), "quoted", sender,
                                                         nullptr, rowTheme);
  }
  testing::EventRecorder events{fixture.appEvents};
};

TEST_F(QuoteBoxesTest, PressingAQuoteFocusesItsMessageOnceAndWithoutAnIdDoesNothing) {
  auto without = quote(std::nullopt);
  auto with = quote(fixture.telegram->id("m7"));
  without->resize(200, 40);
  with->resize(200, 40);
  QTest::mouseClick(without.get(), Qt::LeftButton, {}, {10, 10});
  QTest::mouseClick(with.get(), Qt::LeftButton, {}, {10, 10});
  events.waitFor(1);
  testing::pumpEvents(50ms);
  ASSERT_EQ(events.received.size(), 1u);
  EXPECT_EQ(events.received[0]->as<core::FocusMessage>()->messageId, fixture.telegram->id("m7"));
}

TEST_F(QuoteBoxesTest, InsideALitRowTheBackgroundIsThePagesAtHalfAboveTheInputNever) {
  const auto& colors = core::ui::appTheme().colors;
  QColor half = colors.background;
  half.setAlphaF(0.5);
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
  EXPECT_TRUE(mine->findChild<core::ui::Skeleton*>());
  user.setData(core::UserEntity{.id = "u", .displayName = "Ada"});
  EXPECT_FALSE(mine->findChild<core::ui::Skeleton*>());
  QStringList texts;
  for (auto* label : mine->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Ada"));
  EXPECT_TRUE(texts.contains("quoted"));

  UnifiedForwardedMessageWidget forwarded(services, std::nullopt,
                                          core::MessageChatSender{core::TelegramObjectId(42)}, nullptr);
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
    QCoreApplication::sendPostedEvents();
    QLabel* shown = nullptr;
    for (auto* label : forwarded.findChildren<QLabel*>())
      if (label->text() == text) shown = label;
    ASSERT_TRUE(shown);
    const int lines = shown->heightForWidth(shown->width()) / shown->fontMetrics().lineSpacing();
    EXPECT_GE(lines, 2);
    EXPECT_GE(shown->height(), std::min(shown->heightForWidth(shown->width()), shown->maximumHeight()));
    EXPECT_LE(shown->mapTo(&forwarded, QPoint(0, shown->height())).y(), forwarded.height());
  }
}

}  // namespace
}  // namespace lumra::conversation
