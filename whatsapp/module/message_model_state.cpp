/*
 * Keeps one shown message together with its reactions, quoted message and media, and notifies
 * listeners when a part changes. The constructor starts the loads that the message's flags call
 * for; each waits for the client, then stores its result and notifies. A load may outlast the
 * state, so after waiting it checks _alive and disposal before it uses a member. Failures are
 * logged and go no further.
 */
#include "whatsapp/module/message_model_state.h"

#include "core/fire_and_forget.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {

MessageModelState::MessageModelState(MessageModel message, WhatsappClient& client,
                                     StateFactory stateFactory, WaMediaCacheRepository& mediaCache)
    : _message(std::move(message)), _client(client), _stateFactory(std::move(stateFactory)) {
  // Reads _message, since the parameter has already been moved from.
  if (_message.hasMedia())
    _attachmentState = std::make_unique<MessageAttachmentState>(_message, mediaCache);
  if (_message.hasReaction) core::fireAndForget(loadReactions(), "loading a message's reactions");
  if (_message.hasQuotedMsg)
    core::fireAndForget(loadRepliedMessage(), "loading a message's quoted message");
}

QCoro::Task<> MessageModelState::loadReactions() {
  // A weak pointer does not keep the state alive; it expires when the state and its _alive are
  // destroyed.
  const std::weak_ptr<const bool> alive = _alive;
  // Copied: the state may be gone when the answer, or the failure of a closing client, comes.
  const QString id = _message.id.serialized;
  try {
    auto asked = _client.getReactionsByMessageId(id);
    auto reactions = co_await std::move(asked);
    // The order matters: isDisposed() reads this object, so it may run only once _alive shows that
    // the object still exists.
    if (alive.expired() || isDisposed()) co_return;
    _reactions = std::move(reactions);
    notifyListeners();
  } catch (const std::exception& error) {
    qCInfo(lcWhatsappModule) << "reactions of" << id << "unavailable:" << error.what();
  }
}

QCoro::Task<> MessageModelState::loadRepliedMessage() {
  const std::weak_ptr<const bool> alive = _alive;
  const QString id = _message.id.serialized;
  try {
    auto asked = _client.getRepliedMessage(id);
    const auto quoted = co_await std::move(asked);
    if (alive.expired() || isDisposed()) co_return;
    // The factory is a member too, so it is called only after the check above.
    _repliedMessage = _stateFactory(quoted);
    notifyListeners();
  } catch (const std::exception& error) {
    qCInfo(lcWhatsappModule) << "quoted message of" << id << "unavailable:" << error.what();
  }
}

void MessageModelState::updateReaction(const ReactionModel& reaction) {
  // Removing before adding keeps at most one reaction of this sender: a change from one emoji to
  // another replaces the old entry and moves it to the end.
  std::erase_if(_reactions,
                [&](const ReactionModel& held) { return held.senderId == reaction.senderId; });
  if (!reaction.reactionType.isEmpty()) _reactions.push_back(reaction);
  notifyListeners();
}

void MessageModelState::updateMessage(std::optional<QString> newBody) {
  // Only the raw text changes. For a media message body() returns the caption, so its result stays
  // the same.
  _message.rawBody = std::move(newBody);
  notifyListeners();
}

void MessageModelState::dispose() {
  // The attachment state is a notifier of its own, so it has to be disposed along with this one;
  // loadMedia then starts no new fetch.
  if (_attachmentState) _attachmentState->dispose();
  ChangeNotifier::dispose();
}

}  // namespace lumra::whatsapp
