/*
 * Checks the text that names a message's day, and the rows that stand for a state: being sent, not
 * delivered, deleted, unsupported, and the mark above new messages. The rows are built directly
 * and never shown; the tests look through their child widgets for label texts, the opacity effect
 * and a context menu. The date cases pass in their own "now", so they do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include "conversation/messages/date_string.h"
#include "conversation/messages/message_layout.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_notice_message_widgets.h"
#include "conversation/messages/unified_sending_message_widget.h"
#include "core/ui/context_menu.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

// `findChildren` searches at every depth, so the tests need not know how a row nests its labels.
// They check that a text is contained and do not rely on the order.
QStringList labels(const QWidget& widget) {
  QStringList texts;
  for (const auto* label : widget.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// The same calendar day is "Today", and less than seven days either way gives the weekday. 11 PM
// on March 9 is just 16 hours before `now` and still reads "Mon". One second short of seven days
// back is "Tue", while exactly seven days falls to the pattern. There "M/d/yy" loses its year
// within the current year, "3/3" against "12/1/25", and "dd/MM/y" keeps it as 2026.
TEST(DateStringTest, NamesTheDayByHowFarItLiesFromNow) {
  const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));  // a Tuesday
  const struct {
    QDateTime date;
    QString pattern;
    QString shown;
  } cases[] = {
      {QDateTime(QDate(2026, 3, 10), QTime(0, 1)), "M/d/yy", "Today"},
      {QDateTime(QDate(2026, 3, 9), QTime(23, 0)), "M/d/yy", "Mon"},
      {now.addDays(3), "M/d/yy", "Fri"},
      {now.addSecs(-7 * 24 * 3600 + 1), "M/d/yy", "Tue"},
      {now.addSecs(-7 * 24 * 3600), "M/d/yy", "3/3"},
      {now.addSecs(-7 * 24 * 3600), "dd/MM/y", "03/03/2026"},
      {QDateTime(QDate(2025, 12, 1), QTime(9, 0)), "M/d/yy", "12/1/25"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getDateString(c.date, now, c.pattern), c.shown)
        << c.date.toString(Qt::ISODate).toStdString() << " " << c.pattern.toStdString();
}

class StatusRowsTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  OutgoingMessage message() { return {"hello", true, QDateTime(QDate(2026, 3, 1), QTime(15, 7))}; }
};

// The dimming sits on the message layout as a graphics effect, not on the row itself.
TEST_F(StatusRowsTest, ASendingRowIsDimmedAndHasNoMenu) {
  UnifiedSendingMessageWidget row(services, message());
  auto* layout = row.findChild<MessageLayout*>();
  ASSERT_TRUE(layout);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layout->graphicsEffect());
  ASSERT_TRUE(effect);
  EXPECT_DOUBLE_EQ(effect->opacity(), 0.6);
  // A null result means there is no menu at any depth, not just none on the row itself.
  EXPECT_FALSE(row.findChild<core::ui::ContextMenu*>());
  EXPECT_FALSE(labels(row).contains(UnifiedUnsentMessageWidget::kStatus));
}

// An empty callback leaves its item out. Each shown item is also run once, so over the three cases
// retry is called once and delete twice.
TEST_F(StatusRowsTest, AnUnsentRowOffersOnlyTheCallbacksItWasGiven) {
  int retries = 0, deletes = 0;
  const auto retry = [&] { ++retries; };
  const auto remove = [&] { ++deletes; };
  const struct {
    std::function<void()> onRetry, onDelete;
    QStringList items;
  } cases[] = {{{}, {}, {}}, {{}, remove, {"Delete"}}, {retry, remove, {"Retry", "Delete"}}};
  for (const auto& c : cases) {
    UnifiedUnsentMessageWidget row(services, message(), c.onRetry, c.onDelete);
    EXPECT_TRUE(labels(row).contains("Not delivered"));
    EXPECT_EQ(row.findChild<MessageLayout*>()->graphicsEffect(), nullptr);
    // With no callbacks there must be no menu object at all, rather than one without items.
    if (c.items.isEmpty()) {
      EXPECT_FALSE(row.contextMenu());
      EXPECT_FALSE(row.findChild<core::ui::ContextMenu*>());
      continue;
    }
    ASSERT_TRUE(row.contextMenu());
    QStringList shown;
    for (const auto& item : row.contextMenu()->items()) {
      shown << item.label;
      item.onSelected();
    }
    EXPECT_EQ(shown, c.items);
    // Delete is last in both lists that get this far, so `back()` is the delete item, drawn in
    // red.
    EXPECT_EQ(row.contextMenu()->items().back().labelColor, QColor("#EF4444"));
  }
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(deletes, 2);
}

// A message type that is not known is written as the word "null". The temporary rows live until
// the end of their statement, and `labels` returns copies of the texts.
TEST(NoticeRowsTest, ShowTheirFixedTexts) {
  EXPECT_TRUE(labels(UnifiedDeletedMessageWidget()).contains("Message was deleted"));
  EXPECT_TRUE(labels(UnifiedUnsupportedMessageWidget(std::nullopt))
                  .contains("Unsupported message: null"));
  EXPECT_TRUE(labels(UnifiedUnsupportedMessageWidget("sticker"))
                  .contains("Unsupported message: sticker"));
  EXPECT_TRUE(labels(UnifiedNewMessagesWidget()).contains("New messages"));
}

}  // namespace
}  // namespace lumra::conversation
