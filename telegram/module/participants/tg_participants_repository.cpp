/*
 * Maps Telegram users to persons of the people directory and answers who is in a chat. A chat is
 * looked up first, its type decides where the user ids come from, and personOf turns each id into
 * a person, creating one when the directory has none. Photos are fetched by tasks nobody awaits,
 * so a person's id can be returned before the photo arrives. Two maps keep results between calls
 * and are filled only after a load has succeeded. Coroutines that use members after a suspension
 * hold a weak reference to _alive and check it first, because the repository may have been
 * destroyed meanwhile.
 */
#include "telegram/module/participants/tg_participants_repository.h"

#include <QDir>

#include "core/await_all.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "core/require_alive.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_content_text.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

constexpr auto kParticipantsOwner = "TgParticipantsRepository";

// Also used on participant ids: a private chat has the id of its user, so both kinds unwrap the
// same way.
std::int64_t telegramChatIdOf(const core::UnifiedObjectId& dialogId) {
  return dialogId.as<core::TelegramObjectId>().nativeValue();
}

// Both types carry a user_id, which the callers read once this returns true.
bool isPersonal(std::string_view chatType) {
  return chatType == "chatTypePrivate" || chatType == "chatTypeSecret";
}

// The user's display name, else "@" and the first active user name, else the decimal id.
QString nameOf(const json& user, std::int64_t userId) {
  // Trimmed so that a name made only of spaces falls through to the user name. With no name and
  // active user names "ann" and "ann2" the result is "@ann"; with neither, user 42 becomes "42".
  const QString name = DisplayUserName::displayName(user).trimmed();
  if (!name.isEmpty()) return name;
  const json& userNames = td::objectAt(user, {"usernames", "active_usernames"});
  if (userNames.is_array() && !userNames.empty() && userNames.front().is_string())
    return QLatin1Char('@') + QString::fromStdString(userNames.front().get<std::string>());
  return QString::number(userId);
}

// The users among the "members" of a full info or chatMembers; chats posting as members are
// skipped.
std::vector<std::int64_t> userMembersOf(const json& holder, bool dropGone) {
  std::vector<std::int64_t> ids;
  // A holder that is no object, or has no members array, gives an empty list.
  const auto found = holder.is_object() ? holder.find("members") : holder.end();
  if (found == holder.end() || !found->is_array()) return ids;
  const json& members = *found;
  for (const json& member : members) {
    const auto status = td::typeOf(td::objectField(member, "status"));
    // With dropGone set, restricted members are left out along with the banned and those who left.
    if (dropGone && (status == "chatMemberStatusBanned" || status == "chatMemberStatusLeft" ||
                     status == "chatMemberStatusRestricted"))
      continue;
    const json& sender = td::objectField(member, "member_id");
    if (td::typeOf(sender) == "messageSenderUser") ids.push_back(td::int64Field(sender, "user_id"));
  }
  return ids;
}

}  // namespace

TgParticipantsRepository::TgParticipantsRepository(ChatLookUp getChat, AccountSources sources,
                                                   features::ParticipantsRepository& people,
                                                   QString telegramFilesFolder)
    : _getChat(std::move(getChat)),
      _sources(std::move(sources)),
      _people(people),
      _telegramFilesFolder(QDir::cleanPath(telegramFilesFolder)) {}

// A supergroup is read page by page and bypasses _firstPages. For the other types the complete
// list is the page at offset 0, whatever the limit, and a further offset gives an empty page.
QCoro::Task<std::vector<qint64>> TgParticipantsRepository::getParticipantIds(
    core::UnifiedObjectId dialogId, int offset, int limit) {
  const std::weak_ptr<const void> alive = _alive;
  const std::int64_t chatId = telegramChatIdOf(dialogId);
  auto getting = _getChat(chatId);
  const json chat = co_await std::move(getting);
  core::requireAlive(alive, kParticipantsOwner);
  const json type = td::objectField(chat, "type");
  const auto kind = td::typeOf(type);
  if (kind == "chatTypeSupergroup") {
    auto reading = supergroupMembers(td::int64Field(type, "supergroup_id"), offset, limit);
    co_return co_await std::move(reading);
  }
  if (offset != 0) co_return std::vector<qint64>{};
  // Copies: a stored lvalue given to co_return would be moved out of the cache.
  if (const auto kept = _firstPages.find(chatId); kept != _firstPages.end())
    co_return std::vector<qint64>(kept->second);

  std::vector<std::int64_t> userIds;
  if (kind == "chatTypeBasicGroup") {
    auto asking = _sources.providers().basicGroupsFullInfo.getBasicGroupFullInfo(
        td::int64Field(type, "basic_group_id"));
    const json fullInfo = co_await std::move(asking);
    core::requireAlive(alive, kParticipantsOwner);
    userIds = userMembersOf(fullInfo, /*dropGone=*/true);
  } else if (isPersonal(kind)) {
    // Only the other side is listed; the account's own user is not added.
    userIds = {td::int64Field(type, "user_id")};
  }
  auto fetching = personsOf(std::move(userIds));
  std::vector<qint64> persons = co_await std::move(fetching);
  core::requireAlive(alive, kParticipantsOwner);
  // Reached only when every step above succeeded, so a failed load keeps nothing and the next call
  // tries again.
  _firstPages[chatId] = persons;
  co_return std::move(persons);
}

// Asks for the full info first, since it tells whether the member list may be read; a missing
// can_get_members counts as no. Members that are chats are skipped, so a page can hold fewer
// persons than the limit although more members follow.
QCoro::Task<std::vector<qint64>> TgParticipantsRepository::supergroupMembers(
    std::int64_t supergroupId, int offset, int limit) {
  const std::weak_ptr<const void> alive = _alive;
  auto asking = _sources.providers().supergroupsFullInfo.getSupergroupFullInfo(supergroupId);
  const json fullInfo = co_await std::move(asking);
  core::requireAlive(alive, kParticipantsOwner);
  if (!fullInfo.value("can_get_members", false)) co_return std::vector<qint64>{};
  auto reading = _sources.providers().supergroups.getSupergroupMembers(supergroupId, offset, limit);
  const json members = co_await std::move(reading);
  core::requireAlive(alive, kParticipantsOwner);
  auto fetching = personsOf(userMembersOf(members, /*dropGone=*/false));
  co_return co_await std::move(fetching);
}

// QCoro tasks start running when they are created, so the look-ups overlap instead of waiting for
// one another.
QCoro::Task<std::vector<qint64>> TgParticipantsRepository::personsOf(
    std::vector<std::int64_t> userIds) {
  std::vector<QCoro::Task<qint64>> lookUps;
  lookUps.reserve(userIds.size());
  for (const auto userId : userIds) lookUps.push_back(personOf(userId));
  auto all = core::awaitAll(std::move(lookUps));
  co_return co_await std::move(all);
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
TgParticipantsRepository::findDialogIdWithSameParticipants(
    std::vector<core::UnifiedObjectId> participantIds) {
  // The dialog id is derived without asking Telegram: one participant 42 gives dialog 42, while
  // none or several give no dialog.
  if (participantIds.size() != 1) co_return std::nullopt;
  co_return core::TelegramObjectId(telegramChatIdOf(participantIds.front()));
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
TgParticipantsRepository::findPersonalDialogForParticipant(
    core::UnifiedObjectId messengerParticipantId) {
  co_return messengerParticipantId;
}

QCoro::Task<std::optional<qint64>> TgParticipantsRepository::getParticipantIdForPersonalDialog(
    core::UnifiedObjectId dialogId) {
  const std::int64_t chatId = telegramChatIdOf(dialogId);
  if (const auto kept = _personalParticipants.find(chatId); kept != _personalParticipants.end())
    co_return qint64(kept->second);
  const std::weak_ptr<const void> alive = _alive;
  auto getting = _getChat(chatId);
  const json chat = co_await std::move(getting);
  core::requireAlive(alive, kParticipantsOwner);
  const json type = td::objectField(chat, "type");
  if (!isPersonal(td::typeOf(type)))
    throw core::TypeError(std::string(td::typeOf(type)) + " is not a personal dialog");
  // The user id is read from the chat type because a secret chat's own id differs from its user's
  // id.
  auto fetching = personOf(td::int64Field(type, "user_id"));
  const qint64 person = co_await std::move(fetching);
  core::requireAlive(alive, kParticipantsOwner);
  _personalParticipants[chatId] = person;
  co_return person;
}

QCoro::Task<std::optional<qint64>> TgParticipantsRepository::getParticipantId(
    core::UnifiedObjectId messengerParticipantId) {
  auto fetching = personOf(telegramChatIdOf(messengerParticipantId));
  co_return co_await std::move(fetching);
}

// A user the directory knows is answered at once, without awaiting a request, while the photo is
// refreshed in the background. An unknown user is fetched, entered with name and phone, given a
// bio if there is one, and only then returned.
QCoro::Task<qint64> TgParticipantsRepository::personOf(std::int64_t userId) {
  const core::TelegramObjectId account(userId);
  if (const auto known = _people.getParticipantIdByMessengerParticipantId(account)) {
    core::fireAndForget(refreshAvatar(userId), "TgParticipantsRepository avatar");
    co_return *known;
  }
  const std::weak_ptr<const void> alive = _alive;
  auto getting = _sources.providers().users.getUser(userId);
  const json user = co_await std::move(getting);
  core::requireAlive(alive, kParticipantsOwner);
  QStringList phones;
  if (const QString phone = td::textAt(user, {"phone_number"}).trimmed(); !phone.isEmpty())
    phones << phone;
  auto finding =
      _people.fetchParticipantByMessengerParticipant(account, nameOf(user, userId), phones, {});
  const core::ParticipantEntity person = co_await std::move(finding);
  core::requireAlive(alive, kParticipantsOwner);
  // A bio already in the directory is left alone; the full info is requested only when there is
  // none, and an empty answer is not stored.
  if (person.bio.isEmpty()) {
    auto asking = _sources.providers().usersFullInfo.getUserFullInfo(userId);
    const json fullInfo = co_await std::move(asking);
    core::requireAlive(alive, kParticipantsOwner);
    if (const QString bio = td::textAt(fullInfo, {"bio", "text"}); !bio.isEmpty()) {
      auto storing = _people.updateParticipantSecondaryInfo(person.id, bio);
      co_await std::move(storing);
      core::requireAlive(alive, kParticipantsOwner);
    }
  }
  core::fireAndForget(downloadAvatar(person.id, user), "TgParticipantsRepository avatar");
  co_return person.id;
}

// Both paths are cleaned and the slash is part of the prefix, so for the folder "/data/tg" the
// file "/data/tg/photos/1.jpg" matches, but "/data/tg2/1.jpg" does not.
bool TgParticipantsRepository::isTelegramPhoto(const std::optional<QString>& path) const {
  if (!path || path->isEmpty()) return false;
  return QDir::cleanPath(*path).startsWith(_telegramFilesFolder + QLatin1Char('/'));
}

// Catches its own errors, since no caller waits for them; that includes a failure inside the
// awaited downloadAvatar.
QCoro::Task<> TgParticipantsRepository::refreshAvatar(std::int64_t userId) {
  const std::weak_ptr<const void> alive = _alive;
  try {
    auto reading = _people.getSavedParticipant(core::TelegramObjectId(userId));
    const auto saved = co_await std::move(reading);
    core::requireAlive(alive, kParticipantsOwner);
    if (!saved) co_return;
    const auto& photo = saved->photoLocalUrl;
    // A photo from outside Telegram's folder ends the refresh before any request. A missing or
    // empty photo goes on, so a person without one can still get it.
    if (photo && !photo->isEmpty() && !isTelegramPhoto(photo)) co_return;
    auto getting = _sources.providers().users.getUser(userId);
    json user = co_await std::move(getting);
    core::requireAlive(alive, kParticipantsOwner);
    auto downloading = downloadAvatar(saved->id, std::move(user));
    co_await std::move(downloading);
  } catch (const std::exception& error) {
    L::w(QStringLiteral("TgParticipantsRepository Avatar of user %1 not refreshed: %2")
             .arg(userId)
             .arg(QString::fromUtf8(error.what())));
  }
}

// The user is taken by value because small points into it while the download is suspended, and the
// starter may have finished by then. The path stays empty when the user has no small photo or the
// download fails, and the update below is made either way.
QCoro::Task<> TgParticipantsRepository::downloadAvatar(qint64 personId, json user) {
  const std::weak_ptr<const void> alive = _alive;
  std::optional<QString> path;
  if (const json& small = td::objectAt(user, {"profile_photo", "small"}); small.is_object()) {
    try {
      auto downloading = _sources.files().download(td::idOf(small), kAvatarPriority);
      path = co_await std::move(downloading);
    } catch (const std::exception& error) {
      L::w(QStringLiteral("TgParticipantsRepository No photo of person %1: %2")
               .arg(personId)
               .arg(QString::fromUtf8(error.what())));
    }
    // Placed after the catch so that it covers a finished and a failed download alike.
    if (alive.expired()) co_return;
  }
  // The directory's current display name is passed back with the path, so fetching a photo does
  // not replace a name changed there with Telegram's.
  const auto& person = _people.participants()[personId].value();
  if (!person) co_return;
  auto updating = _people.updateParticipantPrimaryInfo(personId, person->displayName, path,
                                                       {.createContactIfChanged = false});
  co_await std::move(updating);
}

}  // namespace lumra::telegram
