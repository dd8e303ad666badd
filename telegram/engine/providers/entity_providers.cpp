/*
 * Turns TDLib entity updates into plain entities for subscribers and sends the one-off requests
 * about users, supergroup members and custom emoji. A provider's constructor fixes one update type
 * and one field, and the shared updatesListener uses that pair to pick and unwrap updates.
 * Requests don't touch that stream: each one names the answer type it expects and hands TDLib's
 * JSON back. The two user searches turn failures into an empty result, while the other requests
 * leave them to the caller.
 */
#include "telegram/engine/providers/entity_providers.h"

#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;

// Yields what `answer` holds, or nothing when it failed in any way.
template <typename T>
QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> answer) {
  try {
    co_return co_await std::move(answer);
  } catch (...) {
    // Catching everything makes a timeout, a TDLib error and an unknown name look the same to the
    // caller: an empty optional.
    co_return std::nullopt;
  }
}
}  // namespace

void TdlibEntityUpdatesProvider::updatesListener(const TdObject& object) {
  if (td::typeOf(*object) == _updateType) {
    update(partOf(object, td::objectField(*object, _field.c_str())));
  }
}

QCoro::Task<json> UsersProvider::getUser(std::int64_t userId) {
  return tdlibGetAnySingleBasicWrapper("user", {{"@type", "getUser"}, {"user_id", userId}});
}

QCoro::Task<json> UsersProvider::getMe() {
  return tdlibGetAnySingleBasicWrapper("user", {{"@type", "getMe"}});
}

QCoro::Task<json> UsersProvider::registerDevice(json deviceToken) {
  return tdlibGetAnySingleBasicWrapper("pushReceiverId", {{"@type", "registerDevice"},
                                                          {"device_token", std::move(deviceToken)},
                                                          {"other_user_ids", json::array()}});
}

QCoro::Task<std::optional<std::int64_t>> UsersProvider::findUserIdByUsername(std::string username) {
  auto found = orNothing(tdlibGetAnySingleBasicWrapper(
      "chat", {{"@type", "searchPublicChat"}, {"username", std::move(username)}}));
  const std::optional<json> chat = co_await std::move(found);
  if (!chat) co_return std::nullopt;
  const json& type = td::objectField(*chat, "type");
  const auto kind = td::typeOf(type);
  // A public user name can also belong to a group or channel, whose chat type has no user_id.
  // Private and secret chats both name the other user there, so only these two go on to the read
  // below.
  if (kind != "chatTypePrivate" && kind != "chatTypeSecret") co_return std::nullopt;
  co_return td::int64Field(type, "user_id");
}

QCoro::Task<std::optional<std::int64_t>> UsersProvider::findUserIdByPhoneNumber(
    std::string phoneNumber) {
  auto found =
      orNothing(tdlibGetAnySingleBasicWrapper("user", {{"@type", "searchUserByPhoneNumber"},
                                                       {"phone_number", std::move(phoneNumber)},
                                                       {"only_local", false}}));
  const std::optional<json> user = co_await std::move(found);
  if (!user) co_return std::nullopt;
  // The search answers with the user itself, not a chat, so its own id is the result and no chat
  // type needs checking.
  co_return td::idOf(*user);
}

QCoro::Task<json> SupergroupsProvider::getSupergroupMembers(std::int64_t supergroupId, int offset,
                                                            int limit) {
  // A null filter leaves the choice of members to TDLib's default. Callers page by raising
  // `offset`.
  return tdlibGetAnySingleBasicWrapper("chatMembers", {{"@type", "getSupergroupMembers"},
                                                       {"supergroup_id", supergroupId},
                                                       {"filter", nullptr},
                                                       {"offset", offset},
                                                       {"limit", limit}});
}

QCoro::Task<std::optional<json>> StickersProvider::getCustomEmoji(std::int64_t customEmojiId) {
  // int64 ids travel as strings in TDLib's JSON.
  auto stickers = tdlibGetAnySingleBasicWrapper(
      "stickers", {{"@type", "getCustomEmojiStickers"},
                   {"custom_emoji_ids", json::array({std::to_string(customEmojiId)})}});
  const json answer = co_await std::move(stickers);
  const auto found = answer.find("stickers");
  // Only one id was asked for, so the first sticker is the answer, and an empty list means the id
  // is unknown. A failed request still throws from the co_await above, since orNothing is not used
  // here.
  if (found == answer.end() || !found->is_array() || found->empty()) co_return std::nullopt;
  co_return found->front();
}

}  // namespace lumra::telegram
