/*
 * Tests small parts of the start page without a session or a window system around them: the
 * shortcut sheet's prompts, the press effect and the messenger mark. The sheet is read back
 * through its child widgets, while the press effect is driven by mouse events sent straight to its
 * target.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "core/start/prompt_widget.h"
#include "core/ui/key_caption.h"
#include "core/ui/press_effect.h"
#include "core/ui/raw_messenger_icon.h"

namespace lumra::core {
namespace {

// Widgets of exactly type T below `parent` (these classes carry no meta-object of their own).
template <typename T>
std::vector<T*> childrenOf(QWidget* parent) {
  // Looks through all descendants and keeps those that dynamic_cast accepts, including classes
  // derived from T.
  std::vector<T*> found;
  for (auto* child : parent->findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
  return found;
}

TEST(StartPartsTest, TheCheatsheetDescribesThreeShortcuts) {
  ShortcutsCheatsheetView sheet;
  const auto prompts = childrenOf<PromptWidget>(&sheet);
  ASSERT_EQ(prompts.size(), 3u);
  QStringList labels;
  for (auto* prompt : prompts) {
    const auto texts = prompt->findChildren<QLabel*>();
    // The two labels are "Press" and the description; the key captions must not add any. The check
    // also protects front() and back() below.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.front()->text(), "Press");
    EXPECT_EQ(childrenOf<ui::KeyCaption>(prompt).size(), 2u);
    for (auto* key : childrenOf<ui::KeyCaption>(prompt)) EXPECT_GE(key->sizeHint().width(), 58);
    labels << texts.back()->text();
  }
  EXPECT_EQ(labels,
            (QStringList{"to open Command Bar", "to Search Chat", "to Compose New Message"}));
}

TEST(StartPartsTest, PressEffectFollowsThePointerAndMarksHaveTheirSize) {
  QWidget target;
  target.resize(64, 64);
  auto* effect = new ui::PressEffect(&target, 0.95, 0.3);
  // The point lies inside the 64 by 64 target. sendEvent() delivers before it returns, so the
  // effect's state can be checked at once.
  const auto send = [&](QEvent::Type type) {
    QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
  };
  send(QEvent::MouseButtonPress);
  EXPECT_TRUE(effect->isPressed());
  send(QEvent::MouseButtonRelease);
  EXPECT_FALSE(effect->isPressed());
  // The effect has installed itself on the target, and a widget owns its graphics effect, so
  // nothing here deletes it.
  EXPECT_EQ(target.graphicsEffect(), effect);

  ui::RawMessengerIcon mark(MessengerId::telegram, QColor(0xFF249CD7), 16);
  EXPECT_EQ(mark.size(), QSize(16, 16));
}

}  // namespace
}  // namespace lumra::core
