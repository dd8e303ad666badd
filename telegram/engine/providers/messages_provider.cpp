/*
 * Turns the TDLib updates that concern messages into MessageUpdate items and sends the requests
 * that read, send, edit, delete and react to messages. An incoming update is reduced to its chat
 * id and message ids, with the original object kept beside them, and is then emitted. Listeners
 * attached through filter are found by those ids first and then checked by update type. Requests
 * run apart from this stream: each builds its JSON, names the answer type it expects and leaves
 * failures to the caller.
 */
#include "telegram/engine/providers/messages_provider.h"

#include <map>
#include <memory>
#include <unordered_set>

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// These types carry chat_id and message_id at their top level, which messageUpdateOf relies on. A
// type whose ids sit elsewhere needs a branch of its own there. The set can hold string views
// because they point to literals, which live as long as the program.
bool isAboutOneMessage(std::string_view type) {
  static const std::unordered_set<std::string_view> kinds = {
      "updateMessageContent",         "updateMessageContentOpened",      "updateMessageEdited",
      "updateMessageInteractionInfo", "updateMessageIsPinned",           "updateMessageMentionRead",
      "updateMessageFactCheck",       "updateMessageLiveLocationViewed", "updateMessageReaction",
      "updateMessageReactions",       "updateMessageSendAcknowledged",
  };
  return kinds.contains(type);
}

// One shared copy of each list of types: a chat's message states and reactions filter by the
// same few lists, thousands of times over.
std::shared_ptr<const std::vector<std::string>> sharedTypes(std::vector<std::string> types) {
  // Lists stay here until the program ends, and order counts: the same two types in reverse order
  // make a second entry. The map has no lock, so calls must stay on one thread.
  static std::map<std::vector<std::string>, std::shared_ptr<const std::vector<std::string>>> lists;
  // The lookup copies `types` into the key, so moving from `types` on the next line leaves the key
  // intact.
  auto& shared = lists[types];
  if (!shared) shared = std::make_shared<const std::vector<std::string>>(std::move(types));
  return shared;
}

// Writes an absent optional as an explicit JSON null, which TDLib reads as "not given".
json orNull(std::optional<json> value) {
  return value ? std::move(*value) : json(nullptr);
}

// The message the update is about, or none when it is not one the views follow.
std::optional<MessageUpdate> messageUpdateOf(const TdObject& shared) {
  const json& object = *shared;
  const auto type = td::typeOf(object);
  if (isAboutOneMessage(type)) {
    return MessageUpdate{td::chatIdOf(object), {td::messageIdOf(object)}, shared};
  }
  // One deletion can cover many messages; all their ids are kept, so a listener for any one of
  // them is reached.
  if (type == "updateDeleteMessages") {
    return MessageUpdate{td::chatIdOf(object), td::messageIdsOf(object), shared};
  }
  // Sending replaces a message's temporary id, so both ids are listed. If temporary message 5
  // becomes 9, the item holds {9, 5}, and a listener still filed under 5 learns of the change. The
  // chat id is read from the message, as these updates have none of their own.
  if (type == "updateMessageSendSucceeded" || type == "updateMessageSendFailed") {
    const json& message = td::messageOf(object);
    return MessageUpdate{
        td::chatIdOf(message), {td::idOf(message), td::oldMessageIdOf(object)}, shared};
  }
  if (type == "updateNewMessage") {
    const json& message = td::messageOf(object);
    return MessageUpdate{td::chatIdOf(message), {td::idOf(message)}, shared};
  }
  // An empty result makes updatesListener drop the update, so listeners are not called for it.
  return std::nullopt;
}
}  // namespace

void MessagesProvider::updatesListener(const TdObject& object) {
  if (auto item = messageUpdateOf(object)) update(std::move(*item));
}

core::Subscription MessagesProvider::filter(std::vector<std::string> types, Listener listener,
                                            std::optional<std::int64_t> chatId,
                                            std::optional<std::int64_t> messageId) {
  // The key narrows by chat and message, and the predicate is left with only the type. Without a
  // chat id the listener is considered for updates of every chat; a message id given alone is
  // still compared, but on each update.
  return listenWhere(
      {chatId, messageId},
      [types = sharedTypes(std::move(types))](const MessageUpdate& item) {
        return td::typeIsOneOf(*item.update, *types);
      },
      std::move(listener));
}

UpdateKeys MessagesProvider::keysOf(const MessageUpdate& item) const {
  // The keys only view the item's ids and do not own them, so they must not be used after the item
  // is gone.
  return {item.chatId, item.messageIds};
}

QCoro::Task<std::vector<json>> MessagesProvider::getHistory(std::int64_t chatId,
                                                            std::int64_t fromMessageId,
                                                            int offset) {
  // TDLib may return fewer messages than the limit even when more exist, so a short page does not
  // prove that the history has ended. A negative `offset` also brings messages newer than
  // `fromMessageId`.
  auto messages = tdlibGetAnySingleBasicWrapper("messages", {{"@type", "getChatHistory"},
                                                             {"chat_id", chatId},
                                                             {"from_message_id", fromMessageId},
                                                             {"offset", offset},
                                                             {"limit", kHistoryPage},
                                                             {"only_local", false}});
  co_return td::messagesOf(co_await std::move(messages));
}

QCoro::Task<json> MessagesProvider::getMessage(std::int64_t chatId, std::int64_t messageId) {
  return tdlibGetAnySingleBasicWrapper(
      "message", {{"@type", "getMessage"}, {"chat_id", chatId}, {"message_id", messageId}});
}

QCoro::Task<json> MessagesProvider::sendMessage(std::int64_t chatId, json inputContent,
                                                std::optional<json> replyTo) {
  // The answer is the message as queued, usually with a temporary id. The final id arrives later
  // with updateMessageSendSucceeded, which messageUpdateOf files under both ids. A
  // message_thread_id of 0 means no thread.
  return tdlibGetAnySingleBasicWrapper("message",
                                       {{"@type", "sendMessage"},
                                        {"chat_id", chatId},
                                        {"message_thread_id", 0},
                                        {"reply_to", orNull(std::move(replyTo))},
                                        {"input_message_content", std::move(inputContent)}});
}

QCoro::Task<json> MessagesProvider::sendMessageAlbum(std::int64_t chatId,
                                                     std::vector<json> inputContents,
                                                     std::optional<json> replyTo) {
  // The answer is a `messages` object handed back whole, unlike getHistory, which unpacks the
  // list.
  return tdlibGetAnySingleBasicWrapper("messages",
                                       {{"@type", "sendMessageAlbum"},
                                        {"chat_id", chatId},
                                        {"message_thread_id", 0},
                                        {"reply_to", orNull(std::move(replyTo))},
                                        {"input_message_contents", std::move(inputContents)}});
}

QCoro::Task<json> MessagesProvider::editMessage(std::int64_t chatId, std::int64_t messageId,
                                                json inputText) {
  return tdlibGetAnySingleBasicWrapper("message",
                                       {{"@type", "editMessageText"},
                                        {"chat_id", chatId},
                                        {"message_id", messageId},
                                        {"input_message_content", std::move(inputText)}});
}

QCoro::Task<> MessagesProvider::deleteMessage(std::int64_t chatId,
                                              std::vector<std::int64_t> messageIds) {
  // With `revoke` set, the messages are deleted for the other members too, not just for this
  // account.
  return tdlibOkActionWrapper({{"@type", "deleteMessages"},
                               {"chat_id", chatId},
                               {"message_ids", std::move(messageIds)},
                               {"revoke", true}});
}

QCoro::Task<> MessagesProvider::setDraft(std::int64_t chatId, std::optional<json> draft) {
  // Without a draft the field is null, which removes the chat's current draft.
  auto ok = tdlibGetAnySingleBasicWrapper("ok", {{"@type", "setChatDraftMessage"},
                                                 {"chat_id", chatId},
                                                 {"message_thread_id", 0},
                                                 {"draft_message", orNull(std::move(draft))}});
  // Awaited only for its failure: an error is thrown to the caller, while the "ok" object is
  // dropped.
  co_await std::move(ok);
}

QCoro::Task<> MessagesProvider::sendReaction(std::int64_t chatId, std::int64_t messageId,
                                             json reactionType) {
  // The reaction is sent without the large animation and counts among the account's recent
  // reactions.
  auto ok = tdlibGetAnySingleBasicWrapper("ok", {{"@type", "addMessageReaction"},
                                                 {"chat_id", chatId},
                                                 {"message_id", messageId},
                                                 {"reaction_type", std::move(reactionType)},
                                                 {"is_big", false},
                                                 {"update_recent_reactions", true}});
  co_await std::move(ok);
}

QCoro::Task<> MessagesProvider::removeReaction(std::int64_t chatId, std::int64_t messageId,
                                               json reactionType) {
  // The reaction to remove is named by its type, so it has to match the one that was added.
  auto ok = tdlibGetAnySingleBasicWrapper("ok", {{"@type", "removeMessageReaction"},
                                                 {"chat_id", chatId},
                                                 {"message_id", messageId},
                                                 {"reaction_type", std::move(reactionType)}});
  co_await std::move(ok);
}

QCoro::Task<json> MessagesProvider::getAvailableReactions(std::int64_t chatId,
                                                          std::int64_t messageId) {
  // `row_size` tells TDLib how many reactions the view shows in a row, and it shapes the answer to
  // fit.
  return tdlibGetAnySingleBasicWrapper("availableReactions",
                                       {{"@type", "getMessageAvailableReactions"},
                                        {"chat_id", chatId},
                                        {"message_id", messageId},
                                        {"row_size", kReactionsRowSize}});
}

}  // namespace lumra::telegram
