#include "telegram/module/messages/telegram_message_state.h"

#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// The content once opened: a video note viewed, a voice note listened; others as they were.
json openedContent(json content) {
  const auto type = td::typeOf(content);
  if (type == "messageVideoNote") content["is_viewed"] = true;
  if (type == "messageVoiceNote") content["is_listened"] = true;
  return content;
}
}  // namespace

TelegramMessageState::TelegramMessageState(const AccountSources& sources, std::int64_t chatId,
                                           json message)
    : _chatId(chatId), _message(std::move(message)), _id(td::idOf(_message)) {
  if (const auto replyTo = _message.find("reply_to");
      replyTo != _message.end() && !replyTo->is_null())
    _replyToState = std::make_unique<TelegramReplyToState>(sources, _message);
  _updates = sources.providers().messages.filter(
      {"updateMessageContent", "updateMessageContentOpened", "updateMessageEdited",
       "updateMessageInteractionInfo"},
      [this](const MessageUpdate& item) { apply(item); }, _chatId, id());
}

void TelegramMessageState::apply(const MessageUpdate& item) {
  const json& update = *item.update;
  const auto type = td::typeOf(update);
  json message = _message;
  if (type == "updateMessageContent") {
    message["content"] = update.at("new_content");
  } else if (type == "updateMessageContentOpened") {
    message["content"] = openedContent(message.value("content", json::object()));
  } else if (type == "updateMessageEdited") {
    message["edit_date"] = update.at("edit_date");
    message["reply_markup"] = update.value("reply_markup", json(nullptr));
  } else if (type == "updateMessageInteractionInfo") {
    message["interaction_info"] = update.value("interaction_info", json(nullptr));
  }
  _message = std::move(message);
  notifyListeners();
}

void TelegramMessageState::dispose() {
  _updates.cancel();
  if (_replyToState) _replyToState->dispose();
  ChangeNotifier::dispose();
}

}  // namespace lumra::telegram
