#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "conversation/messages/menu/message_menu_action.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/menu/reaction_menu_dependency.h"
#include "core/observable.h"

namespace lumra::conversation {

// Wraps a message row: a secondary press or a long press anywhere on it opens the message's menu
// there, and a second one while it is open closes it. The row stays lit while its menu is open.
// Left presses pass on to the message list, which owns the text selection and tells the row of
// a long press (`LongPressEvent`).
class MessageMenuButton final : public QWidget {
  Q_OBJECT
 public:
  MessageMenuButton(QWidget* child, ReactionOptionsLoader reactions,
                    std::function<void(bool highlighted)> onHighlightChanged,
                    std::vector<MessageMenuAction> actions, MessagePopoverController& popovers,
                    QWidget* parent = nullptr);
  ~MessageMenuButton() override;

  core::ValueNotifier<bool>& isMenuOpen() { return _isMenuOpen; }
  void showPopoverMenu(QPoint position);
  void closeMenu();

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void _onActionSelected(const MessageMenuAction& action);
  void closed();

  ReactionOptionsLoader _reactions;
  std::function<void(bool)> _onHighlightChanged;
  std::vector<MessageMenuAction> _actions;
  MessagePopoverController& _popovers;
  core::ValueNotifier<bool> _isMenuOpen{false};
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
