#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/chat_module/dialogs_repository.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/rate_limit.h"
#include "core/update_notifier.h"
#include "features/notifications/notification_filter_ds.h"
#include "features/notifications/notification_settings_writer.h"

namespace lumra::features {

// The app's mute settings of every dialog: held in memory at once, stored in batches after
// 300 ms of quiet, and asked before any notification is shown. GUI thread.
class NotificationFilterRepository final : public NotificationSettingsWriter {
 public:
  using SettingsNotifier =
      core::UpdateNotifier<core::UnifiedObjectId, core::DialogNotificationSettings>;
  using DialogListPtr = core::DialogsRepository<core::UnifiedDialogEntity>::DialogListPtr;
  static constexpr std::chrono::milliseconds kWriteDelay{300};
  // Attempts at storing one change before it is given up.
  static constexpr int kWriteAttempts = 3;
  // Between attempts at the first load, which the writes wait for.
  static constexpr std::chrono::milliseconds kLoadRetryDelay{1000};

  // `windowFocused` answers whether the app's window has the keyboard focus.
  NotificationFilterRepository(core::AnalyticsRepository& analytics,
                               std::unique_ptr<NotificationFilterDs> ds,
                               std::function<bool()> windowFocused);
  ~NotificationFilterRepository() override;

  // Loads the stored settings, trying again until it succeeds; a dialog changed meanwhile keeps
  // its newer settings.
  QCoro::Task<> init();
  QCoro::Task<> updateNotificationSettings(core::DialogNotificationSettings settings) override;
  // A mute state reported by a messenger.
  void updateNotificationSettingsByNative(core::DialogNotificationSettings settings);
  // Settings from the dialog's own mute. A dialog without one keeps the settings it has.
  void updateNotificationSettingsByNewDialog(const core::UnifiedDialogEntity& dialog);
  // The same for every non-Telegram dialog of the list, once the stored settings are loaded.
  QCoro::Task<> updateNotificationSettingsByNewDialogs(DialogListPtr dialogs);
  // False for the dialog shown in the focused window, for a muted one and for one that has no
  // settings.
  bool shouldShowNotification(const core::UnifiedObjectId& dialogId);

  SettingsNotifier& settings() { return _settings; }
  // The dialog the inbox shows, written by the inbox.
  void setFocusedDialogId(std::optional<core::UnifiedObjectId> dialogId) override {
    _focusedDialogId = std::move(dialogId);
  }
  const std::optional<core::UnifiedObjectId>& focusedDialogId() const { return _focusedDialogId; }

  // Stores the pending changes at once, without waiting for the load.
  void dispose();

 private:
  struct Pending {
    core::DialogNotificationSettings settings;
    int failedAttempts = 0;
  };

  void apply(core::DialogNotificationSettings settings);
  void scheduleWrite();
  QCoro::Task<> writeBatch();
  // Puts a failed batch back in front, except what a newer change replaces or has failed too
  // often.
  void keepForNextBatch(std::vector<Pending> batch);
  bool hasPending(const core::UnifiedObjectId& dialogId) const;

  core::AnalyticsRepository& _analytics;
  std::unique_ptr<NotificationFilterDs> _ds;
  std::function<bool()> _windowFocused;
  SettingsNotifier _settings;
  core::Completer<> _initSignal;
  // The pause between failed first loads, ended early by dispose.
  core::Completer<bool> _loadRetry;
  std::optional<core::UnifiedObjectId> _focusedDialogId;
  core::Debouncer _writeTimer{kWriteDelay};
  std::vector<Pending> _pending;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
