#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Typed reads of the TDLib fields the engine works with, so that field names and their JSON
// forms live in one place. A missing or mistyped field reads as empty or 0.
namespace lumra::telegram::td {

using nlohmann::json;

// The object's "@type", empty when it has none.
std::string_view typeOf(const json& object);
// "messages" → "Messages": the name TDLib's class of that type has.
std::string className(std::string_view type);
// The class name of an answer, "Null" for none.
std::string classNameOf(const std::optional<json>& answer);

// Whether the object's exact type is one of `types`.
bool typeIsOneOf(const json& object, const std::vector<std::string>& types);

// A 64-bit field; TDLib writes int64 as a string and int53 as a number, both are read.
std::int64_t int64Field(const json& object, const char* name);
// A nested object, or null when absent.
const json& objectField(const json& object, const char* name);

inline std::int64_t chatIdOf(const json& object) {
  return int64Field(object, "chat_id");
}
inline std::int64_t messageIdOf(const json& object) {
  return int64Field(object, "message_id");
}
inline std::int64_t idOf(const json& object) {
  return int64Field(object, "id");
}
std::vector<std::int64_t> messageIdsOf(const json& object);

// updateNewMessage, updateMessageSendSucceeded/Failed, updateChatLastMessage ...
inline const json& messageOf(const json& update) {
  return objectField(update, "message");
}
inline std::int64_t oldMessageIdOf(const json& update) {
  return int64Field(update, "old_message_id");
}
inline const json& lastMessageOf(const json& update) {
  return objectField(update, "last_message");
}
inline const json& draftMessageOf(const json& update) {
  return objectField(update, "draft_message");
}
// A draftMessage's date.
inline std::int64_t dateOf(const json& object) {
  return int64Field(object, "date");
}

// chatPosition
inline const json& positionOf(const json& update) {
  return objectField(update, "position");
}
inline const json& listOf(const json& position) {
  return objectField(position, "list");
}
inline std::int64_t orderOf(const json& position) {
  return int64Field(position, "order");
}
// The "positions" list of updateChatLastMessage and updateChatDraftMessage.
const json& positionsOf(const json& update);

// chatList (chatListMain, chatListArchive, chatListFolder)
inline const json& chatListOf(const json& update) {
  return objectField(update, "chat_list");
}
inline std::int64_t chatFolderIdOf(const json& list) {
  return int64Field(list, "chat_folder_id");
}

// updateChatFolders
const json& chatFoldersOf(const json& update);
inline std::int64_t mainChatListPositionOf(const json& update) {
  return int64Field(update, "main_chat_list_position");
}

// messages, chats: their element lists.
std::vector<json> messagesOf(const json& messages);

}  // namespace lumra::telegram::td
