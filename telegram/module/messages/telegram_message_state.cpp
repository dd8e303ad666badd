/*
 * Keeps one TDLib message as MessagePack bytes and folds later updates into it. An update unpacks
 * the whole message, overwrites the affected fields and goes through `store`, which packs it again
 * and refreshes the date and sender beside it, so these can't drift from the bytes. The quote
 * loader is made once, at construction, and updates don't rebuild it.
 */
#include "telegram/module/messages/telegram_message_state.h"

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

// The kind is part of the key, so user 5 and chat 5 stay different. A missing sender gives `none`,
// while two senders of unknown types both give `other` with id 0 and compare equal.
TelegramSenderKey TelegramSenderKey::of(const json& message) {
  const json& sender = td::objectField(message, "sender_id");
  if (!sender.is_object()) return {};
  const auto type = td::typeOf(sender);
  if (type == "messageSenderUser") return {Kind::user, sender.value("user_id", std::int64_t(0))};
  if (type == "messageSenderChat") return {Kind::chat, sender.value("chat_id", std::int64_t(0))};
  return {type.empty() ? Kind::none : Kind::other, 0};
}

TelegramMessageState::TelegramMessageState(const AccountSources& sources, std::int64_t chatId,
                                           const json& message)
    : _chatId(chatId), _id(td::idOf(message)) {
  store(message);
  if (const auto replyTo = message.find("reply_to");
      replyTo != message.end() && !replyTo->is_null())
    _replyToState = std::make_unique<TelegramReplyToState>(sources, message);
}

// Keep this in step with the branches of `apply`: a type listed here without a branch there would
// repack and notify but change nothing.
const std::vector<std::string>& TelegramMessageState::followedUpdates() {
  static const std::vector<std::string> types = {
      "updateMessageContent", "updateMessageContentOpened", "updateMessageEdited",
      "updateMessageInteractionInfo"};
  return types;
}

json TelegramMessageState::value() const {
  return json::from_msgpack(_packed);
}

void TelegramMessageState::store(const json& message) {
  _date = message.value("date", std::int64_t(0));
  _sender = TelegramSenderKey::of(message);
  _packed = json::to_msgpack(message);
  // Gives back the spare room left by the growing buffer, which would otherwise be held for each
  // message.
  _packed.shrink_to_fit();
}

void TelegramMessageState::apply(const json& update) {
  if (isDisposed()) return;
  const auto type = td::typeOf(update);
  json message = value();
  if (type == "updateMessageContent") {
    // A missing `new_content` throws here, before `store`, so the held message stays as it was.
    message["content"] = update.at("new_content");
  } else if (type == "updateMessageContentOpened") {
    message["content"] = openedContent(message.value("content", json::object()));
  } else if (type == "updateMessageEdited") {
    message["edit_date"] = update.at("edit_date");
    // An edit that carries no markup writes null, which removes the earlier markup instead of
    // leaving it in place.
    message["reply_markup"] = update.value("reply_markup", json(nullptr));
  } else if (type == "updateMessageInteractionInfo") {
    message["interaction_info"] = update.value("interaction_info", json(nullptr));
  }
  store(message);
  notifyListeners();
}

void TelegramMessageState::dispose() {
  if (_replyToState) _replyToState->dispose();
  ChangeNotifier::dispose();
}

}  // namespace lumra::telegram
