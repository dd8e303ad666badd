#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "conversation/messages/menu/message_menu_action.h"
#include "conversation/messages/menu/reaction_menu_dependency.h"

namespace lumra::conversation {

// A message's menu: the reaction bar (once its options have loaded, and only when there are
// some) over the card of actions, aligned right.
class MessageMenuPopup final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBarWidth = 240;
  static constexpr int kBarHeight = 40;
  static constexpr int kOptionSize = 32;
  static constexpr int kIconSize = 24;

  MessageMenuPopup(ReactionOptionsLoader reactions, std::vector<MessageMenuAction> actions,
                   std::function<void(const MessageMenuAction&)> onActionSelected,
                   std::function<void()> onClose, QWidget* parent = nullptr);

  // Null while the options load, and for good when they failed or are none.
  QWidget* reactionBar() const { return _bar; }
  QWidget* actionCard() const { return _card; }

 private:
  static QCoro::Task<> loadReactions(QPointer<MessageMenuPopup> self, ReactionOptionsLoader load);
  void showReactions(std::vector<ReactionOption> options);

  std::function<void()> _onClose;
  QWidget* _bar = nullptr;
  QWidget* _card = nullptr;
};

}  // namespace lumra::conversation
