#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "conversation/chat/opacity_fade.h"
#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/menu/reaction_menu_dependency.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

class MessageLayout;
class MessageMenuButton;

// Builds an optional part of a row (quote, attachments, reactions, status) under the row.
using MessageRowBuilder = std::function<QWidget*(const MessageRowContext& context)>;

// What a chat view knows of one message; the builders are given only when there is something
// to draw. `reactions` is the messenger's `ReactionMenuDependency<T>::loader()`.
struct UnifiedMessage {
  core::UnifiedObjectId messageId;
  core::MessageSender sender;
  bool showProfileInfo = true;
  QDateTime date;
  std::optional<QString> messageText;
  bool messageInGroup = false;
  std::function<void()> onReply;
  ReactionOptionsLoader reactions;
  MessageRowBuilder reactionsBuilder;
  MessageRowBuilder attachmentsBuilder;
  MessageRowBuilder replyBuilder;
  MessageRowBuilder statusBuilder;
};

// One message as every messenger shows it: the author's avatar and name, the content, the
// time, the menu with "Reply" and "Copy" on a secondary press, a reply on a double click. It
// lights up while its menu is open and for a second on `HighlightMessage` for its id.
// GUI thread only.
class UnifiedMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHighlightMs = 1000;
  static constexpr int kFadeMs = 100;
  static constexpr int kInset = 20;

  UnifiedMessageWidget(MessageRowServices& services, MessagePopoverController& popovers,
                       UnifiedMessage message, QWidget* parent = nullptr);

  core::ValueNotifier<CurrentMessageTheme>& theme() { return _theme; }
  bool isHighlighted() const { return _theme.value().isHighlighted; }
  MessageLayout& messageLayout() { return *_layout; }
  MessageMenuButton& menuButton() { return *_menu; }

  // A new text replaces the shown one; the other parts stay as first given.
  void setMessageText(std::optional<QString> text);
  void onCopyPressed();
  void highlightMessage();
  void _setCurrentHighlighted(bool highlighted);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void build();

  MessageRowServices& _services;
  MessagePopoverController& _popovers;
  UnifiedMessage _message;
  core::ValueNotifier<CurrentMessageTheme> _theme;
  MessageMenuButton* _menu = nullptr;
  MessageLayout* _layout = nullptr;
  // How lit the row is drawn, following the theme.
  OpacityFade _fill{*this, kFadeMs, 0};
  core::Subscription _events;
  core::Subscription _themeSubscription;
};

}  // namespace lumra::conversation
