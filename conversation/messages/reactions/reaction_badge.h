#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"

namespace lumra::core::ui {
class StackedRow;
}

namespace lumra::conversation {

class ReactionAvatar;

// One reaction under a message: its emoji, then the reactors' avatars overlapping, or their
// number once they are many. A pill that turns to the page's colour, half transparent, while
// its row is lit. Pressing it runs `onPressed`. GUI thread only.
class ReactionBadge final : public QWidget {
  Q_OBJECT
 public:
  // From this many reactors on, the badge shows their number.
  static constexpr int kCountFrom = 4;
  static constexpr int kEmojiSize = 18;

  // `emoji` is the reaction drawn at `kEmojiSize`; the badge takes it.
  ReactionBadge(MessageRowServices& services, core::ValueNotifier<CurrentMessageTheme>& rowTheme,
                QWidget* emoji, std::vector<qint64> participantIds, std::function<void()> onPressed,
                QWidget* parent = nullptr);

  QColor backgroundColor() const;
  // Empty once the number shows.
  const std::vector<ReactionAvatar*>& avatars() const { return _avatars; }
  // Null while the avatars show.
  const QWidget* countLabel() const { return _count; }
  void press();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void setHighlighted(bool highlighted);

  std::function<void()> _onPressed;
  bool _highlighted;
  bool _hovered = false;
  bool _pressed = false;
  std::vector<ReactionAvatar*> _avatars;
  core::ui::StackedRow* _stack = nullptr;
  QWidget* _count = nullptr;
  core::Subscription _themeSubscription;
};

}  // namespace lumra::conversation
