#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <nlohmann/json.hpp>
#include <optional>

#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/unified_message_widget.h"
#include "core/chat_model/message_sender.h"
#include "telegram/module/message/telegram_message_reactions_dependency.h"
#include "telegram/module/message/telegram_message_services.h"
#include "telegram/module/message/telegram_message_status.h"

namespace lumra::telegram {

// Whether messages of `chat` show their authors' names as in a group: basic groups and
// supergroups that are not channels.
bool isMessageInGroup(const std::optional<nlohmann::json>& chat);
// Outgoing, not a channel post and not in a channel; without a chat the message decides.
bool isOutgoingMessage(const nlohmann::json& message, const std::optional<nlohmann::json>& chat);

// What the two Telegram row views share: the reading of their message and chat, and the
// building of the shared row, built again whenever the reactions change while the status
// view lives on across builds. GUI thread only.
class TelegramMessageMixin : public QWidget {
  Q_OBJECT
 public:
  const nlohmann::json& message() const { return _message; }
  const std::optional<nlohmann::json>& chat() const { return _chat; }

  QDateTime date() const;
  bool isOutgoing() const { return isOutgoingMessage(_message, _chat); }
  core::MessageSender getSender() const;
  core::MessageSender getForwardedMessageSender() const;
  // The content view of the message; null for a text message.
  QWidget* attachments(bool isOutgoing, const nlohmann::json& content, QWidget* parent) const;

  // The shared row shown now; null before the first build.
  virtual conversation::UnifiedMessageWidget* unified() const { return _unified; }
  virtual TelegramMessageStatus* status() const { return _status; }

 protected:
  TelegramMessageMixin(TelegramMessageServices& services, nlohmann::json message,
                       std::optional<nlohmann::json> chat,
                       conversation::MessagePopoverController& popovers,
                       TelegramMessageReactionsDependency& reactions, QWidget* parent);

  // The row's own parameters; the mixin adds the status, reactions, menu and group flag.
  virtual conversation::UnifiedMessage unifiedMessage() = 0;
  // Replaces the shared row with one built now, and builds it again at every change of the
  // reactions from then on.
  void buildUnified();
  void setMessageAndChat(nlohmann::json message, std::optional<nlohmann::json> chat);

  TelegramMessageServices& _services;
  conversation::MessagePopoverController& _popovers;
  TelegramMessageReactionsDependency& _reactions;

 private:
  QWidget* statusView(const conversation::MessageRowContext& context);
  QWidget* reactionsView(const conversation::MessageRowContext& context);

  nlohmann::json _message;
  std::optional<nlohmann::json> _chat;
  conversation::UnifiedMessageWidget* _unified = nullptr;
  QPointer<TelegramMessageStatus> _status;
  bool _buildQueued = false;
  core::Subscription _reactionsSubscription;
};

}  // namespace lumra::telegram
