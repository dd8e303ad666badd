/*
 * Keeps the compose chats in memory in step with their store, as one list of ids and one state per
 * id. Changes go to the store first, and memory is touched only after the store has answered, so a
 * failed write leaves the held states as they were. The repository may be destroyed during such a
 * wait, so each coroutine takes a weak token of it beforehand and checks that before using members
 * again.
 */
#include "features/compose/compose_repository.h"

#include "core/require_alive.h"

namespace lumra::features {

ComposeRepository::ComposeRepository(std::unique_ptr<ComposeDs> ds) : _ds(std::move(ds)) {}
ComposeRepository::~ComposeRepository() = default;

QCoro::Task<> ComposeRepository::updateComposeChats() {
  return _composeChatIds.runFuture([this] { return fetchComposeChatIds(); });
}

QCoro::Task<std::vector<qint64>> ComposeRepository::fetchComposeChatIds() {
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _ds->getComposeChats();
  // Other calls on the GUI thread can run during this wait, and the repository can be gone after
  // it.
  const std::vector<ComposeEntity> chats = co_await std::move(reading);
  core::requireAlive(alive, "ComposeRepository");
  std::vector<qint64> ids;
  for (const auto& chat : chats) {
    // The states go in before the ids are returned, so whoever reads the new id list finds a state
    // for its ids.
    _composeChats.addById(chat.id, chat);
    ids.push_back(chat.id);
  }
  co_return ids;
}

void ComposeRepository::setIds(std::vector<qint64> ids) {
  _composeChatIds.setData(std::move(ids));
}

std::vector<SelectedParticipantEntity> selectedParticipantsFromParticipants(
    const std::vector<core::ParticipantEntity>& participants) {
  // The first person with any messenger id decides the messenger. With A having none, B having x1
  // and y1, and C having y2 and x2, messenger X is chosen and the entries are B with x1 and C with
  // x2.
  std::optional<core::MessengerId> chosen;
  for (const auto& person : participants) {
    if (!person.messengerParticipantIds.empty()) {
      chosen = person.messengerParticipantIds.front().messengerId();
      break;
    }
  }
  std::vector<SelectedParticipantEntity> entries;
  if (!chosen) return entries;
  for (const auto& person : participants) {
    for (const auto& id : person.messengerParticipantIds) {
      if (id.messengerId() == *chosen) entries.push_back({QString::number(person.id), id});
    }
  }
  return entries;
}

QCoro::Task<ComposeEntity> ComposeRepository::createNewComposeChat(
    std::optional<std::vector<core::ParticipantEntity>> participants) {
  const std::weak_ptr<const bool> alive = _alive;
  auto creating = _ds->createNewComposeChat();
  const ComposeEntity created = co_await std::move(creating);
  core::requireAlive(alive, "ComposeRepository");
  _composeChats.addById(created.id, created);
  std::vector<qint64> ids{created.id};
  // Held ids 1 and 2 and a new chat 3 give 3, 1, 2. Before the first load nothing is held, and the
  // list is just the new id.
  if (const auto& held = _composeChatIds.data()) ids.insert(ids.end(), held->begin(), held->end());
  setIds(std::move(ids));

  auto updating = updateComposeChat(
      created.id, {.participants = selectedParticipantsFromParticipants(
                       participants.value_or(std::vector<core::ParticipantEntity>{}))});
  co_await std::move(updating);
  core::requireAlive(alive, "ComposeRepository");
  // The state can be missing here if the chat was deleted during the update; the empty chat from
  // the store is answered then.
  co_return _composeChats.value(created.id).value_or(created);
}

QCoro::Task<> ComposeRepository::updateComposeChat(qint64 id, UpdateComposeRequest request) {
  const std::weak_ptr<const bool> alive = _alive;
  auto updating = _ds->updateComposeChat(id, std::move(request));
  ComposeEntity updated = co_await std::move(updating);
  // A save that lands after the delete does not bring the compose chat back.
  if (!alive.expired() && !_deleted.contains(id)) _composeChats.addById(id, std::move(updated));
}

QCoro::Task<> ComposeRepository::deleteComposeChat(qint64 id) {
  const std::weak_ptr<const bool> alive = _alive;
  // Marked before the wait, so a save that finishes while the delete is still running is already
  // kept out of memory.
  _deleted.insert(id);
  auto deleting = _ds->deleteComposeChat(id);
  co_await std::move(deleting);
  if (alive.expired()) co_return;
  // Read after the wait, since chats may have been created or removed meanwhile.
  std::vector<qint64> ids = _composeChatIds.data().value_or(std::vector<qint64>{});
  std::erase(ids, id);
  setIds(std::move(ids));
  _composeChats.deleteById(id);
}

}  // namespace lumra::features
