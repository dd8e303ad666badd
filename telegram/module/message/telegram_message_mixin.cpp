/*
 * Holds what the message rows share: the message and chat records, the senders derived from them
 * and the building of the row widget. A subclass describes its row in unifiedMessage, and
 * buildUnified completes that description, replaces the old widget and rebuilds when reactions
 * change. New records must be stored with setMessageAndChat before buildUnified is called, because
 * storing them alone redraws nothing.
 */
#include "telegram/module/message/telegram_message_mixin.h"

#include <QTimer>
#include <QVBoxLayout>

#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/message_content_view.h"
#include "telegram/module/message/content/message_content_views.h"
#include "telegram/module/message/telegram_message_reactions.h"
#include "telegram/module/message/telegram_message_status.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

bool isChannel(const std::optional<json>& chat) {
  if (!chat) return false;
  const json& type = td::objectField(*chat, "type");
  // TDLib gives channels the supergroup type too, so only the flag tells them apart. An unknown
  // chat is not taken for a channel.
  return td::typeOf(type) == "chatTypeSupergroup" && type.value("is_channel", false);
}

core::UnifiedObjectId telegramId(std::int64_t id) {
  return core::TelegramObjectId(id);
}

}  // namespace

bool isMessageInGroup(const std::optional<json>& chat) {
  if (!chat) return false;
  const auto kind = td::typeOf(td::objectField(*chat, "type"));
  if (kind == "chatTypeBasicGroup") return true;
  // A supergroup counts as a group unless it is a channel; private chats and an absent chat do
  // not.
  return kind == "chatTypeSupergroup" && !isChannel(chat);
}

bool isOutgoingMessage(const json& message, const std::optional<json>& chat) {
  // A post in a channel is not outgoing, even when the account itself sent it.
  return message.value("is_outgoing", false) && !message.value("is_channel_post", false) &&
         !isChannel(chat);
}

TelegramMessageMixin::TelegramMessageMixin(TelegramMessageServices& services, json message,
                                           std::optional<json> chat,
                                           conversation::MessagePopoverController& popovers,
                                           TelegramMessageReactionsDependency& reactions,
                                           QWidget* parent)
    : QWidget(parent),
      _services(services),
      _popovers(popovers),
      _reactions(reactions),
      _message(std::move(message)),
      _chat(std::move(chat)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

QDateTime TelegramMessageMixin::date() const {
  // The record counts seconds and Qt milliseconds: 1700000000 becomes 1700000000000.
  return QDateTime::fromMSecsSinceEpoch(td::dateOf(_message) * 1000).toLocalTime();
}

core::MessageSender TelegramMessageMixin::getSender() const {
  // Looks at is_outgoing alone, unlike isOutgoingMessage, so one's own channel post still has
  // one's profile as sender.
  if (_message.value("is_outgoing", false)) return core::MessageMyProfileSender{};
  const json& sender = td::objectField(_message, "sender_id");
  const auto kind = td::typeOf(sender);
  if (kind == "messageSenderUser")
    return core::MessageParticipantSender{telegramId(td::int64Field(sender, "user_id")),
                                          telegramId(td::chatIdOf(_message))};
  if (kind == "messageSenderChat")
    return core::MessageChatSender{core::TelegramObjectId(td::chatIdOf(sender))};
  return core::UndefinedMessageSender{};
}

core::MessageSender TelegramMessageMixin::getForwardedMessageSender() const {
  // A message without forward_info matches no origin kind below and ends as an undefined sender.
  const json& origin = td::objectField(td::objectField(_message, "forward_info"), "origin");
  const auto kind = td::typeOf(origin);
  if (kind == "messageOriginChannel")
    return core::MessageChatSender{core::TelegramObjectId(td::chatIdOf(origin))};
  if (kind == "messageOriginChat")
    return core::MessageChatSender{
        core::TelegramObjectId(td::int64Field(origin, "sender_chat_id"))};
  if (kind == "messageOriginHiddenUser")
    return core::MessageNameSender{QString::fromStdString(origin.value("sender_name", ""))};
  // The origin names only a user, so the participant is paired with the chat this message is in,
  // not the one it came from.
  if (kind == "messageOriginUser")
    return core::MessageParticipantSender{telegramId(td::int64Field(origin, "sender_user_id")),
                                          telegramId(td::chatIdOf(_message))};
  return core::UndefinedMessageSender{};
}

QWidget* TelegramMessageMixin::attachments(bool isOutgoing, const json& content,
                                           QWidget* parent) const {
  // Text is shown by the row itself and needs no view.
  if (td::typeOf(content) == "messageText") return nullptr;
  auto* view = _services.contents.attachments(_message, _chat, isOutgoing, content);
  if (view) view->setParent(parent);
  return view;
}

void TelegramMessageMixin::setMessageAndChat(json message, std::optional<json> chat) {
  _message = std::move(message);
  _chat = std::move(chat);
}

void TelegramMessageMixin::buildUnified() {
  // Subscribes on the first build only; later builds find the subscription active and do not add a
  // second listener.
  if (!_reactionsSubscription.active()) {
    // Built on the next turn: a press inside the row may be what changed the reactions.
    _reactionsSubscription = _reactions.addListener([this] {
      // Several changes in one turn lead to a single rebuild: the first queues it and the rest
      // return here.
      if (_buildQueued) return;
      _buildQueued = true;
      // With this as context, Qt drops the call if the row is destroyed before it runs.
      QTimer::singleShot(0, this, [this] {
        // Cleared before the build, so a change that arrives during it queues another.
        _buildQueued = false;
        buildUnified();
      });
    });
  }
  auto parameters = unifiedMessage();
  parameters.messageInGroup = isMessageInGroup(_chat);
  parameters.reactions = _reactions.reactionMenuDependency().loader();
  parameters.statusBuilder = [this](const conversation::MessageRowContext& context) {
    return statusView(context);
  };
  // Checked on each build, so the reactions view comes with the first reaction and goes with the
  // last.
  if (!_reactions.reactionsMap().empty()) {
    parameters.reactionsBuilder = [this](const conversation::MessageRowContext& context) {
      return reactionsView(context);
    };
  }
  // The old widget lives until the new one is built, so that statusView can move the status out of
  // it. Deleted first, it would take the status along as its child.
  auto* previous = _unified;
  _unified = new conversation::UnifiedMessageWidget(_services.rows, _popovers,
                                                    std::move(parameters), this);
  layout()->addWidget(_unified);
  delete previous;
}

QWidget* TelegramMessageMixin::statusView(const conversation::MessageRowContext& context) {
  // One status view is carried from row to row and given the current records, whereas the
  // reactions view is made anew for each row.
  if (_status) {
    _status->setParent(context.parent);
    _status->setMessage(_message, _chat);
  } else {
    _status = new TelegramMessageStatus(_services.sources, _message, _chat, context.parent);
  }
  return _status;
}

QWidget* TelegramMessageMixin::reactionsView(const conversation::MessageRowContext& context) {
  return new TelegramMessageReactions(_services.rows, context, _reactions);
}

}  // namespace lumra::telegram
