/*
 * Publishes the unsent send-later messages, grouped by dialog and sorted by send date. Adding,
 * changing and deleting go to the store and then through onSendLaterMessagesUpdated, which
 * rebuilds all the lists from a new read. Changes reported by the database stream lead to the same
 * reload, so init must run for them to be noticed. Each call checks after waiting that the
 * repository still exists before it uses its members again.
 */
#include "features/send_later/local_send_later_repository.h"

#include <algorithm>
#include <unordered_map>

#include "core/fire_and_forget.h"
#include "core/require_alive.h"
#include "features/send_later/launch_agent_utils.h"

namespace lumra::features {

namespace {
// Names this repository in the failure of a call it did not outlive.
constexpr char kSendLaterName[] = "LocalSendLaterRepository";
}  // namespace

using core::SendLaterMessageEntity;
using core::UnifiedObjectId;

LocalSendLaterRepository::LocalSendLaterRepository(
    std::unique_ptr<LocalSendLaterSqliteDs> ds, core::EventStream<std::monostate>& databaseChanges,
    platform::LaunchAgents& launchAgents)
    : _ds(std::move(ds)), _databaseChanges(databaseChanges), _launchAgents(launchAgents) {}

LocalSendLaterRepository::~LocalSendLaterRepository() = default;

QCoro::Task<> LocalSendLaterRepository::init() {
  // Listening starts before the first read, so a change made during that read causes a reload of
  // its own.
  _changes = _databaseChanges.listen([this](const std::monostate&) {
    core::fireAndForget(onSendLaterMessagesUpdated(), "LocalSendLaterRepository reload");
  });
  co_await onSendLaterMessagesUpdated();
}

QCoro::Task<> LocalSendLaterRepository::addSendLaterMessage(core::CreateSendLaterMessageDto dto) {
  const std::weak_ptr<const bool> alive = _alive;
  // The agent is set up before the message is stored: if that fails, the call fails and no message
  // is left waiting without a sender.
  co_await LaunchAgentUtils::configureLaterSenderLaunchAgent(_launchAgents);
  core::requireAlive(alive, kSendLaterName);
  auto creating = _ds->createSendLaterMessage(std::move(dto));
  co_await std::move(creating);
  core::requireAlive(alive, kSendLaterName);
  co_await onSendLaterMessagesUpdated();
}

QCoro::Task<> LocalSendLaterRepository::changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                                               UnifiedObjectId messageId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto changing = _ds->changeSendLaterMessage(messageId.as<core::TemporaryObjectId>(),
                                              std::move(dto.messageText), dto.sendDate, dto.type,
                                              std::move(dto.sendIfNewerThanMessageId));
  const bool changed = co_await std::move(changing);
  // The store reports whether it changed a message; if not, the call fails and the published lists
  // stay as they are.
  if (!changed) throw core::NotFoundError("Message not found");
  core::requireAlive(alive, kSendLaterName);
  co_await onSendLaterMessagesUpdated();
}

// The message id alone finds the row, so the first id, unnamed here, is not used.
QCoro::Task<> LocalSendLaterRepository::deleteSendLaterMessage(UnifiedObjectId,
                                                               UnifiedObjectId messageId) {
  const std::weak_ptr<const bool> alive = _alive;
  auto deleting = _ds->deleteSendLaterMessage(messageId.as<core::TemporaryObjectId>());
  co_await std::move(deleting);
  core::requireAlive(alive, kSendLaterName);
  co_await onSendLaterMessagesUpdated();
}

void LocalSendLaterRepository::clearData(core::MessengerId messenger) {
  // The ids are collected first so that deleteById does not alter the entries while the loop walks
  // over them. Only the published lists are cleared, not the store.
  std::vector<UnifiedObjectId> dialogs;
  for (const auto& [dialogId, messages] : sendLaterMessages().entries()) {
    if (messages && dialogId.messengerId() == messenger) dialogs.push_back(dialogId);
  }
  for (const auto& dialogId : dialogs) sendLaterMessages().deleteById(dialogId);
}

QCoro::Task<> LocalSendLaterRepository::onSendLaterMessagesUpdated() {
  const std::weak_ptr<const bool> alive = _alive;
  auto turn = _reloads.acquire();
  // Held until the function ends, so reloads take turns: one that waits here reads only after the
  // previous one has published, and an older result cannot replace a newer one.
  const auto guard = co_await std::move(turn);
  core::requireAlive(alive, kSendLaterName);
  auto reading = _ds->getUnsentLaterMessages();
  const auto messages = co_await std::move(reading);
  core::requireAlive(alive, kSendLaterName);

  std::vector<std::pair<UnifiedObjectId, std::vector<SendLaterMessageEntity>>> byDialog;
  std::unordered_map<UnifiedObjectId, std::size_t> positions;
  for (const auto& message : messages) {
    // `positions` maps a dialog to its index in `byDialog`. For messages of dialogs A, B, A it
    // holds A = 0 and B = 1, and the third message joins list 0. Indexes stay valid when the
    // vector grows, unlike pointers to its elements.
    const auto [it, added] = positions.try_emplace(message.dialogId, byDialog.size());
    if (added) byDialog.emplace_back(message.dialogId, std::vector<SendLaterMessageEntity>{});
    byDialog[it->second].second.push_back(message);
  }
  for (auto& [dialogId, list] : byDialog) {
    // Stable, so messages with the same send date keep the order in which the store returned them.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.sendDate < b.sendDate; });
  }
  // Everything is removed first, because a dialog whose last message has been sent or deleted is
  // missing from `byDialog` and would otherwise keep its old list.
  sendLaterMessages().deleteAll();
  sendLaterMessages().addAllById(byDialog);
}

}  // namespace lumra::features
