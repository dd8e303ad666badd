#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "core/chat_model/dialog_notification_settings.h"
#include "core/chat_model/draft_model.h"
#include "core/dialogs/base_unified_dialog_entity.h"
#include "core/dialogs/dialog_draft.h"
#include "core/dialogs/dialog_records.h"
#include "core/observable.h"

namespace lumra::core {

// A dialog with what the app keeps beside the messenger: mute settings, the stored draft and
// the person or group record that names it. Lives in a shared_ptr (its repository's list);
// the holders it watches belong to feature stores that outlive it.
class UnifiedDialogEntity : public BaseUnifiedDialogEntity,
                            public std::enable_shared_from_this<UnifiedDialogEntity> {
 public:
  using NotificationSettingsHolder = ValueNotifier<std::optional<DialogNotificationSettings>>;
  using DraftHolder = ValueNotifier<std::optional<DraftModel>>;

  // `draftNotifier` is null for messengers that keep drafts themselves.
  UnifiedDialogEntity(DialogFields fields, NotificationSettingsHolder& notificationSettings,
                      DraftHolder* draftNotifier = nullptr);
  ~UnifiedDialogEntity() override;

  const NotificationSettingsHolder& notificationSettings() const { return _notificationSettings; }
  const DraftHolder* draftNotifier() const { return _draftNotifier; }
  const std::optional<DialogDraft>& nativeDraft() const { return _nativeDraft; }
  void setNativeDraft(std::optional<DialogDraft> draft) { _nativeDraft = std::move(draft); }

  // The messenger's own draft, else the stored one.
  virtual std::optional<DialogDraft> draft() const;
  // A dated draft's time, else the dialog's own date.
  std::optional<QDateTime> date() const override;
  bool isMuted() const;

  void updateUnreadCount(std::optional<int> count);

  // Called when a row first shows the dialog: binds the person or group record once; a failed
  // binding is tried again on the next call. `view` bounds the binding: once it is gone,
  // nothing is bound (and the binding counts as done).
  QCoro::Task<> onDialogVisible(QObject* view, DialogRecords& records);
  // The binding itself; a messenger's entity may bind its own info after this one.
  virtual QCoro::Task<> loadAdditionalData(QPointer<QObject> view, DialogRecords& records);

  void dispose() override;

 protected:
  // Runs `step` after the pending events (the frame being drawn) unless disposed by then.
  void afterNextFrame(std::function<void(UnifiedDialogEntity&)> step);

 private:
  NotificationSettingsHolder& _notificationSettings;
  DraftHolder* _draftNotifier;
  std::optional<DialogDraft> _nativeDraft;
  Subscription _settingsSubscription;
  Subscription _draftSubscription;
  bool _loadingAdditionalData = false;
  bool _loadedAdditionalData = false;
};

}  // namespace lumra::core
