/*
 * Turns iMessage handles into row ids of the people directory, and sets of addresses into chats.
 * Handles read through the client go to one resolver, which tries the address cache, then what the
 * directory already knows, and only then has the directory fetch the person. Lookups by members go
 * the other way and ask the client for a chat guid. Tasks that use members after a wait first
 * check that the repository still exists.
 */
#include "imessage/module/imessage_participants_repository.h"

#include "core/await_all.h"
#include "core/require_alive.h"
#include "core/utils/utils.h"
#include "imessage/module/imessage_object_id.h"
#include "imessage/utils/imessage_utils.h"

namespace lumra::imessage {

namespace {

constexpr char kParticipantsOwner[] = "IMessageParticipantsRepository";

QString addressOf(const core::UnifiedObjectId& id) {
  return id.as<IMessageObjectId>().nativeValue();
}

}  // namespace

IMessageParticipantsRepository::IMessageParticipantsRepository(
    Trivane& client, features::ParticipantsRepository& people)
    : _client(client), _people(people) {}

QCoro::Task<std::vector<qint64>> IMessageParticipantsRepository::getParticipantIds(
    core::UnifiedObjectId dialogId, int offset, int limit) {
  // Taken before the first wait: the repository may go while the page is read, and the check must
  // come before participantOf touches the cache or the directory.
  std::weak_ptr<const bool> alive = _alive;
  auto reading = _client.getParticipants(
      {.chatGuid = addressOf(dialogId), .limit = limit, .offset = offset});
  const auto page = co_await std::move(reading);
  core::requireAlive(alive, kParticipantsOwner);
  std::vector<QCoro::Task<qint64>> resolving;
  resolving.reserve(page.items.size());
  for (const auto& handle : page.items) resolving.push_back(participantOf(handle));
  auto all = core::awaitAll(std::move(resolving));
  co_return co_await std::move(all);
}

QCoro::Task<std::optional<qint64>> IMessageParticipantsRepository::getParticipantId(
    core::UnifiedObjectId messengerParticipantId) {
  const auto address = addressOf(messengerParticipantId);
  if (const auto cached = _handles.find(address); cached != _handles.end()) co_return cached->second;
  std::weak_ptr<const bool> alive = _alive;
  auto reading = _client.getHandleById(address);
  const auto handle = co_await std::move(reading);
  core::requireAlive(alive, kParticipantsOwner);
  // An unknown handle is not cached, so a later call asks the database again.
  if (!handle) co_return std::nullopt;
  auto resolving = participantOf(*handle);
  const auto id = co_await std::move(resolving);
  core::requireAlive(alive, kParticipantsOwner);
  // Keyed by the address asked for, while participantOf uses the handle's own id. This also keeps
  // people the directory already knew, which participantOf leaves out, so the next call skips the
  // handle query.
  _handles[address] = id;
  co_return id;
}

QCoro::Task<std::optional<qint64>> IMessageParticipantsRepository::getParticipantIdForPersonalDialog(
    core::UnifiedObjectId dialogId) {
  auto reading = getParticipantIds(std::move(dialogId), 0, kDefaultPageSize);
  const auto ids = co_await std::move(reading);
  // Only a single member makes the dialog personal: an empty chat, or one whose page holds three
  // people, gives no id.
  if (ids.size() != 1) co_return std::nullopt;
  co_return ids.front();
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
IMessageParticipantsRepository::findPersonalDialogForParticipant(
    core::UnifiedObjectId messengerParticipantId) {
  // The one-address case of the search for a chat by its exact members.
  return chatWithExactly({addressOf(messengerParticipantId)});
}

QCoro::Task<std::optional<core::UnifiedObjectId>>
IMessageParticipantsRepository::findDialogIdWithSameParticipants(
    std::vector<core::UnifiedObjectId> participantIds) {
  QStringList addresses;
  for (const auto& id : participantIds) addresses << addressOf(id);
  return chatWithExactly(std::move(addresses));
}

QCoro::Task<std::optional<core::UnifiedObjectId>> IMessageParticipantsRepository::chatWithExactly(
    QStringList addresses) {
  auto finding = _client.getChatGuidWithExactHandleIds(std::move(addresses));
  const auto guid = co_await std::move(finding);
  if (!guid) co_return std::nullopt;
  co_return IMessageObjectId(*guid);
}

// A person already known to the directory is answered without filling the cache, as the
// directory keeps it anyway.
QCoro::Task<qint64> IMessageParticipantsRepository::participantOf(HandleModel handle) {
  const auto address = handle.id;
  if (const auto cached = _handles.find(address); cached != _handles.end()) co_return cached->second;
  const IMessageObjectId account(address);
  if (const auto known = _people.getParticipantIdByMessengerParticipantId(account)) co_return *known;
  QStringList phones;
  QStringList emails;
  // The two tests are independent. An address that passes neither is still fetched, with both
  // lists empty.
  if (core::Utils::isPhoneNumber(address)) phones << address;
  if (core::Utils::isEmail(address)) emails << address;
  std::weak_ptr<const bool> alive = _alive;
  auto finding = _people.fetchParticipantByMessengerParticipant(
      account, IMessageUtils::getAddressFromInput(address), phones, emails);
  const auto person = co_await std::move(finding);
  core::requireAlive(alive, kParticipantsOwner);
  _handles[address] = person.id;
  co_return person.id;
}

}  // namespace lumra::imessage
