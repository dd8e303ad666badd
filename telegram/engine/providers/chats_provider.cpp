/*
 * Passes TDLib's updates about single chats on to listeners and wraps the chat requests. Updates
 * of a fixed set of types are tagged with their chat id; filter then narrows them to one chat and
 * the wanted types. Each request is built as JSON and given to one of two inherited wrappers,
 * depending on whether an object of a named type or a plain confirmation is expected. No chat data
 * is kept here.
 */
#include "telegram/engine/providers/chats_provider.h"

#include <unordered_set>

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// The chat lists follow a chat's list membership and positions; everything else about one
// chat goes out here.
bool isChatScoped(std::string_view type) {
  // A type missing here never reaches a listener, even one that names it in filter. Last-message
  // and draft updates are listed although the chat lists use them too. The views point to string
  // literals, so they stay valid in the static set.
  static const std::unordered_set<std::string_view> kinds = {
      "updateChatAction",
      "updateChatOnlineMemberCount",
      "updateChatHasScheduledMessages",
      "updateChatViewAsTopics",
      "updateChatIsMarkedAsUnread",
      "updateChatIsTranslatable",
      "updateChatHasProtectedContent",
      "updateChatDefaultDisableNotification",
      "updateChatVideoChat",
      "updateChatUnreadReactionCount",
      "updateChatUnreadMentionCount",
      "updateChatTheme",
      "updateChatBackground",
      "updateChatReplyMarkup",
      "updateChatPendingJoinRequests",
      "updateChatNotificationSettings",
      "updateChatMessageAutoDeleteTime",
      "updateChatMessageSender",
      "updateChatEmojiStatus",
      "updateChatDraftMessage",
      "updateChatAvailableReactions",
      "updateChatActionBar",
      "updateChatReadOutbox",
      "updateChatReadInbox",
      "updateChatLastMessage",
      "updateChatPermissions",
      "updateChatPhoto",
      "updateChatTitle",
  };
  return kinds.contains(type);
}
}  // namespace

void ChatsProvider::updatesListener(const TdObject& object) {
  if (isChatScoped(td::typeOf(*object))) update(ChatUpdate{td::chatIdOf(*object), object});
}

core::Subscription ChatsProvider::filter(std::int64_t chatId, std::vector<std::string> types,
                                         Listener listener) {
  // The key selects the chat and the predicate the type. `types` is moved into the predicate
  // because that outlives this call.
  return listenWhere(
      {chatId, std::nullopt},
      [types = std::move(types)](const ChatUpdate& item) {
        return td::typeIsOneOf(*item.update, types);
      },
      std::move(listener));
}

// Must agree with the key that filter listens under: the chat id and nothing else.
UpdateKeys ChatsProvider::keysOf(const ChatUpdate& item) const { return {item.chatId, {}}; }

QCoro::Task<json> ChatsProvider::getChat(std::int64_t chatId) {
  return tdlibGetAnySingleBasicWrapper("chat", {{"@type", "getChat"}, {"chat_id", chatId}});
}

QCoro::Task<> ChatsProvider::openChat(std::int64_t chatId) {
  return tdlibOkActionWrapper({{"@type", "openChat"}, {"chat_id", chatId}});
}

QCoro::Task<> ChatsProvider::markAsRead(std::int64_t chatId, std::vector<std::int64_t> messageIds) {
  // force_read marks the messages as read even when the chat was not opened with openChat; a null
  // source leaves TDLib to work out where they were seen.
  return tdlibOkActionWrapper({{"@type", "viewMessages"},
                               {"chat_id", chatId},
                               {"message_ids", std::move(messageIds)},
                               {"source", nullptr},
                               {"force_read", true}});
}

QCoro::Task<> ChatsProvider::setNotificationSettings(std::int64_t chatId, json settings,
                                                     int muteForSeconds) {
  // TDLib reads mute_for only while the chat is off its scope's default.
  settings["use_default_mute_for"] = false;
  // 0 unmutes and 3600 mutes for an hour. The remaining fields are sent as given, so `settings`
  // should be the chat's full current settings, not just a changed part.
  settings["mute_for"] = muteForSeconds;
  return tdlibOkActionWrapper({{"@type", "setChatNotificationSettings"},
                               {"chat_id", chatId},
                               {"notification_settings", std::move(settings)}});
}

QCoro::Task<std::int64_t> ChatsProvider::createBasicGroupChat(std::string title,
                                                              std::vector<std::int64_t> userIds) {
  auto created =
      tdlibGetAnySingleBasicWrapper("createdBasicGroupChat", {{"@type", "createNewBasicGroupChat"},
                                                              {"user_ids", std::move(userIds)},
                                                              {"title", std::move(title)},
                                                              {"message_auto_delete_time", 0}});
  // This answer only refers to the new chat through chat_id, unlike createPersonChat's, which is
  // the chat itself with its own id.
  co_return td::chatIdOf(co_await std::move(created));
}

QCoro::Task<std::int64_t> ChatsProvider::createPersonChat(std::int64_t userId) {
  // A chat that already exists with the user is returned as well. With force false TDLib may ask
  // the server instead of relying on what it has locally.
  auto chat = tdlibGetAnySingleBasicWrapper(
      "chat", {{"@type", "createPrivateChat"}, {"user_id", userId}, {"force", false}});
  co_return td::idOf(co_await std::move(chat));
}

QCoro::Task<json> ChatsProvider::searchChats(std::string query) {
  // The answer lists at most 30 chat ids, not the chats; their details take a getChat for each id.
  return tdlibGetAnySingleBasicWrapper(
      "chats", {{"@type", "searchChats"}, {"query", std::move(query)}, {"limit", 30}});
}

}  // namespace lumra::telegram
