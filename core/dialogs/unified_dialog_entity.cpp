/*
 * Layers live mute settings and drafts over a base dialog and binds its person or group record on
 * demand. Holder changes reach listeners through two subscriptions, draft changes at once and
 * settings changes by a queued step. A row's first showing runs onDialogVisible, which guards
 * loadAdditionalData with two flags; the record found is applied in another queued step, which is
 * skipped once the dialog is disposed or gone.
 */
#include "core/dialogs/unified_dialog_entity.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace lumra::core {

UnifiedDialogEntity::UnifiedDialogEntity(DialogFields fields,
                                         NotificationSettingsHolder& notificationSettings,
                                         DraftHolder* draftNotifier)
    : BaseUnifiedDialogEntity(std::move(fields)),
      _notificationSettings(notificationSettings),
      _draftNotifier(draftNotifier) {
  // Settings may change while the list is being drawn; rows hear of it after the frame.
  _settingsSubscription = _notificationSettings.listen([this](const auto&) {
    afterNextFrame([](UnifiedDialogEntity& self) { self.notifyListeners(); });
  });
  if (_draftNotifier)
    _draftSubscription = _draftNotifier->listen([this](const auto&) { notifyListeners(); });
}

UnifiedDialogEntity::~UnifiedDialogEntity() = default;

// The copy is made per call, so a change in the holder shows without any syncing here.
std::optional<DialogDraft> UnifiedDialogEntity::draft() const {
  if (_nativeDraft) return _nativeDraft;
  if (_draftNotifier && _draftNotifier->value()) {
    const DraftModel& stored = *_draftNotifier->value();
    return DialogDraft{stored.content, stored.updatedAt};
  }
  return std::nullopt;
}

std::optional<QDateTime> UnifiedDialogEntity::date() const {
  // An undated draft does not move the dialog: the base date is used.
  if (const auto current = draft(); current && current->date) return current->date;
  return BaseUnifiedDialogEntity::date();
}

bool UnifiedDialogEntity::isMuted() const {
  // Settings that are not there count as not muted.
  const auto& settings = _notificationSettings.value();
  return settings && settings->isMutedAt(QDateTime::currentDateTime());
}

void UnifiedDialogEntity::updateUnreadCount(std::optional<int> count) {
  setUnreadCount(count);
  notifyListeners();
}

QCoro::Task<> UnifiedDialogEntity::onDialogVisible(QObject* view, DialogRecords& records) {
  if (_loadingAdditionalData || _loadedAdditionalData) co_return;
  // Keeps the entity alive across the await, since the flags below are written after it resumes.
  const auto self = shared_from_this();
  // Set before the first suspension, so a second row showing the dialog meanwhile returns at the
  // check above.
  _loadingAdditionalData = true;
  try {
    auto binding = loadAdditionalData(QPointer<QObject>(view), records);
    co_await std::move(binding);
    _loadedAdditionalData = true;
  } catch (...) {
    // Left unbound: the next time a row shows the dialog tries again.
  }
  _loadingAdditionalData = false;
}

QCoro::Task<> UnifiedDialogEntity::loadAdditionalData(QPointer<QObject> view,
                                                      DialogRecords& records) {
  if (!view) co_return;
  if (isGroup()) {
    auto info = records.groupDialogInfo(id(), primaryInfo()->title());
    // The info is captured by value because the step runs after this coroutine has ended.
    afterNextFrame([info](UnifiedDialogEntity& dialog) { dialog.updatePrimaryInfo(info); });
    co_return;
  }
  if (!isUser()) co_return;  // channels keep the info their module gave them
  const auto self = shared_from_this();
  auto lookup = records.getParticipantIdForPersonalDialog(id());
  const std::optional<qint64> participantId = co_await std::move(lookup);
  // A late answer may come after the sign-out freed the records.
  if (!participantId || !view || isDisposed()) co_return;
  auto info = records.personalDialogInfo(*participantId);
  afterNextFrame([info](UnifiedDialogEntity& dialog) { dialog.updatePrimaryInfo(info); });
}

void UnifiedDialogEntity::dispose() {
  // Both listeners capture a raw this, so they are cancelled before the base is disposed.
  _settingsSubscription.cancel();
  _draftSubscription.cancel();
  BaseUnifiedDialogEntity::dispose();
}

void UnifiedDialogEntity::afterNextFrame(std::function<void(UnifiedDialogEntity&)> step) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [weak = weak_from_this(), step = std::move(step)] {
        // The locked pointer also holds the entity while the step runs.
        if (const auto self = weak.lock(); self && !self->isDisposed()) step(*self);
      },
      Qt::QueuedConnection);
}

}  // namespace lumra::core
