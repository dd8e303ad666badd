/*
 * A change goes into the in-memory settings and the pending list in one step, so readers see it at
 * once, and a debounced batch stores it later. Batches wait until the stored rows are loaded, and
 * the load skips dialogs with a pending change, so old rows never replace newer settings. A batch
 * that fails goes back into the pending list and is tried again. Coroutines hold a weak pointer to
 * _alive, which dispose resets, and stop after a wait when it has expired.
 */
#include "features/notifications/notification_filter_repository.h"

#include <QDateTime>
#include <algorithm>

#include "core/fire_and_forget.h"
#include "core/logging/log_categories.h"
#include "core/wait_with_deadline.h"

namespace lumra::features {

using core::DialogNotificationSettings;
using core::UnifiedObjectId;

NotificationFilterRepository::NotificationFilterRepository(core::AnalyticsRepository& analytics,
                                                           std::unique_ptr<NotificationFilterDs> ds,
                                                           std::function<bool()> windowFocused)
    : _analytics(analytics), _ds(std::move(ds)), _windowFocused(std::move(windowFocused)) {}

NotificationFilterRepository::~NotificationFilterRepository() = default;

QCoro::Task<> NotificationFilterRepository::init() {
  std::weak_ptr<const bool> alive = _alive;
  // Stays without a value after a failed load. A table without rows gives an empty vector instead,
  // which still ends the loop.
  std::optional<std::vector<DialogNotificationSettings>> stored;
  while (true) {
    try {
      auto load = _ds->getAllNotificationSettings();
      stored = co_await std::move(load);
    } catch (const std::exception& error) {
      qCWarning(core::lcFeatures) << "Loading the mute settings failed, trying again:"
                                  << error.what();
    }
    if (!alive.lock()) co_return;
    if (stored) break;
    // Cut short by dispose: a wait left running would outlive the app's teardown.
    _loadRetry = core::Completer<bool>();
    // The result is not read: after the delay as well as after dispose, the check of _alive below
    // decides whether to go on.
    auto pause = core::waitWithDeadline(_loadRetry, kLoadRetryDelay, false);
    co_await std::move(pause);
    if (!alive.lock()) co_return;
  }
  for (auto& settings : *stored) {
    // A change made while loading is newer than the stored row; its batch stores it.
    if (hasPending(settings.dialogId)) continue;
    // A copy, because settings is moved from in the same call that needs the id.
    const auto id = settings.dialogId;
    _settings.addById(id, std::move(settings));
  }
  // Reached only after a successful load. It releases the batches and dialog lists that wait for
  // the stored settings.
  _initSignal.complete();
}

QCoro::Task<> NotificationFilterRepository::updateNotificationSettings(
    DialogNotificationSettings settings) {
  const auto messenger = settings.dialogId.messengerId();
  // Read before apply, which takes settings over by move.
  const bool muted = settings.isMutedAt(QDateTime::currentDateTime());
  apply(std::move(settings));
  if (muted) {
    _analytics.chatMutedEvent(messenger);
  } else {
    _analytics.chatUnmutedEvent(messenger);
  }
  co_return;
}

// Stored like a change by the user, but not counted in the analytics.
void NotificationFilterRepository::updateNotificationSettingsByNative(
    DialogNotificationSettings settings) {
  apply(std::move(settings));
}

void NotificationFilterRepository::updateNotificationSettingsByNewDialog(
    const core::UnifiedDialogEntity& dialog) {
  const auto& current = _settings.value(dialog.id());
  // Without a native mute (iMessage) the stored settings are the user's own choice.
  if (!dialog.nativeMutedValue() && current) return;
  // A dialog with neither a native mute nor settings of its own becomes unmuted here. Without this
  // entry shouldShowNotification would refuse its notifications.
  DialogNotificationSettings derived{dialog.id(), dialog.nativeMutedValue().value_or(false),
                                     dialog.nativeMutedUntilValue()};
  // Equal settings are dropped, so a dialog whose mute has not changed causes no write.
  if (current == derived) return;
  apply(std::move(derived));
}

QCoro::Task<> NotificationFilterRepository::updateNotificationSettingsByNewDialogs(
    DialogListPtr dialogs) {
  std::weak_ptr<const bool> alive = _alive;
  // Before the load, a dialog without a native mute would seem to have no settings. Its unmuted
  // default would then be pending, and win over the user's stored choice.
  auto loaded = _initSignal.wait();
  co_await loaded;
  if (!alive.lock()) co_return;
  for (const auto& dialog : *dialogs) {
    if (dialog->messengerId() != core::MessengerId::telegram)
      updateNotificationSettingsByNewDialog(*dialog);
  }
}

bool NotificationFilterRepository::shouldShowNotification(const UnifiedObjectId& dialogId) {
  // Both conditions are needed: while the window lacks the focus, the dialog it shows still
  // notifies.
  if (_windowFocused() && _focusedDialogId == dialogId) return false;
  const auto& settings = _settings.value(dialogId);
  return settings && !settings->isMutedAt(QDateTime::currentDateTime());
}

void NotificationFilterRepository::apply(DialogNotificationSettings settings) {
  const auto id = settings.dialogId;
  _settings.addById(id, settings);
  // Appended, not merged: two changes of one dialog within the quiet period are both stored, and
  // the later one wins by its place in the list.
  _pending.push_back({std::move(settings)});
  scheduleWrite();
}

void NotificationFilterRepository::scheduleWrite() {
  _writeTimer.call([this] { core::fireAndForget(writeBatch(), "NotificationFilter.writeBatch"); });
}

QCoro::Task<> NotificationFilterRepository::writeBatch() {
  if (_pending.empty()) co_return;
  std::weak_ptr<const bool> alive = _alive;
  auto loaded = _initSignal.wait();
  co_await loaded;
  if (!alive.lock()) co_return;
  // Taken only after the wait, so hasPending still sees these changes while init merges the stored
  // rows. If two batches waited for the load, the first takes everything and the second passes on
  // an empty list.
  auto batch = std::exchange(_pending, {});
  std::vector<DialogNotificationSettings> list;
  list.reserve(batch.size());
  // Copied, because a failed write needs the batch again with its attempt counts.
  for (const auto& entry : batch) list.push_back(entry.settings);
  try {
    auto write = _ds->updateNotificationSettingsList(std::move(list));
    co_await std::move(write);
  } catch (const std::exception& error) {
    if (!alive.lock()) co_return;
    qCWarning(core::lcFeatures) << "Storing" << batch.size()
                                << "mute settings failed:" << error.what();
    keepForNextBatch(std::move(batch));
  }
}

// Keeps at most one entry per dialog. For a batch A1, B1, A2 with B2 pending by now, A1 yields to
// A2 and B1 to B2, so only A2 is tried again.
void NotificationFilterRepository::keepForNextBatch(std::vector<Pending> batch) {
  std::vector<Pending> kept;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    auto& entry = batch[i];
    const auto& id = entry.settings.dialogId;
    const bool laterInBatch =
        std::any_of(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end(),
                    [&](const Pending& later) { return later.settings.dialogId == id; });
    if (laterInBatch || hasPending(id)) continue;
    // Counted per change: with kWriteAttempts at 3, the third failure drops it. The settings in
    // memory stay as they are, and a newer change of the dialog starts again at 0.
    if (++entry.failedAttempts >= kWriteAttempts) {
      qCWarning(core::lcFeatures) << "Giving up storing the mute settings of" << id.value()
                                  << "after" << kWriteAttempts << "attempts";
      continue;
    }
    kept.push_back(std::move(entry));
  }
  if (kept.empty()) return;
  _pending.insert(_pending.begin(), std::make_move_iterator(kept.begin()),
                  std::make_move_iterator(kept.end()));
  scheduleWrite();
}

// Sees only changes that no batch has taken yet.
bool NotificationFilterRepository::hasPending(const UnifiedObjectId& dialogId) const {
  return std::any_of(_pending.begin(), _pending.end(),
                     [&](const Pending& entry) { return entry.settings.dialogId == dialogId; });
}

void NotificationFilterRepository::dispose() {
  _loadRetry.complete(true);
  _writeTimer.cancel();
  _alive.reset();
  if (_pending.empty()) return;
  std::vector<DialogNotificationSettings> list;
  // Emptying _pending makes a second call write nothing. A batch already handed over is no longer
  // in the list, so it is not written twice.
  for (auto& entry : std::exchange(_pending, {})) list.push_back(std::move(entry.settings));
  // The write is handed to the database at once and finishes without this repository.
  core::fireAndForget(_ds->updateNotificationSettingsList(std::move(list)),
                      "NotificationFilter.dispose");
}

}  // namespace lumra::features
