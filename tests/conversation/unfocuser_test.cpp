/*
 * Sends key clicks to a line edit watched by an `Unfocuser`, in a window with a second field, and
 * checks both where the focus is and which keys the line edit saw.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/text_fields/unfocuser.h"

namespace lumra::conversation {
namespace {

TEST(UnfocuserTest, EnterOrEscapeLeavesTheFocusedFieldAndGoesNoFurtherElseEveryKeyPassesOn) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  (new QVBoxLayout(&window))->addWidget(field);
  window.layout()->addWidget(other);
  new Unfocuser(field);
  window.show();
  window.activateWindow();
  // A widget reports focus only in the active window, so the checks below need this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QSignalSpy returns(field, &QLineEdit::returnPressed);

  for (const auto key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // The letter must still pass through: one per round gives "aaa" at the end.
    QTest::keyClick(field, 'a');
    QTest::keyClick(field, key);
    EXPECT_FALSE(field->hasFocus()) << key;
  }
  EXPECT_EQ(field->text(), "aaa");
  EXPECT_EQ(returns.count(), 0);

  // Without the focus, Enter reaches the field as usual.
  other->setFocus();
  // The key goes straight to `field`, although `other` holds the focus.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(returns.count(), 1);
}

}  // namespace
}  // namespace lumra::conversation
