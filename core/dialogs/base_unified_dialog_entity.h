#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

#include "core/chat_model/enums.h"
#include "core/dialogs/dialog_primary_info.h"
#include "core/dialogs/last_message_preview.h"
#include "core/ids/unified_object_id.h"
#include "core/observable.h"

namespace lumra::core {

// What a module knows of a dialog when it builds the entity.
struct DialogFields {
  MessengerId messengerId;
  UnifiedObjectId id;
  DialogType dialogType;
  std::shared_ptr<DialogPrimaryInfo> primaryInfo;
  std::shared_ptr<LastMessagePreview> lastMessagePreview{};
  std::optional<int> unreadCount{};
  // The dialog's newest activity.
  std::optional<QDateTime> date{};
  // The messenger's own mute, where it has one.
  std::optional<bool> nativeMutedValue{};
  std::optional<QDateTime> nativeMutedUntilValue{};
};

// One chat of one messenger in the shape the inbox reads. A module changes fields in place and
// then calls notifyListeners() once.
class BaseUnifiedDialogEntity : public ChangeNotifier {
 public:
  explicit BaseUnifiedDialogEntity(DialogFields fields) : _fields(std::move(fields)) {}

  MessengerId messengerId() const { return _fields.messengerId; }
  const UnifiedObjectId& id() const { return _fields.id; }
  DialogType dialogType() const { return _fields.dialogType; }
  const std::shared_ptr<DialogPrimaryInfo>& primaryInfo() const { return _fields.primaryInfo; }
  const std::shared_ptr<LastMessagePreview>& lastMessagePreview() const {
    return _fields.lastMessagePreview;
  }
  std::optional<int> unreadCount() const { return _fields.unreadCount; }
  virtual std::optional<QDateTime> date() const { return _fields.date; }
  std::optional<bool> nativeMutedValue() const { return _fields.nativeMutedValue; }
  std::optional<QDateTime> nativeMutedUntilValue() const { return _fields.nativeMutedUntilValue; }
  // Relevance from a module's search; none outside search results.
  std::optional<int> score() const { return _score; }

  // The primary info's title when there is one.
  QSet<QString> searchedFields() const;
  bool isUser() const { return dialogType() == DialogType::user; }
  virtual bool isGroup() const { return dialogType() == DialogType::group; }
  bool isChannel() const { return dialogType() == DialogType::channel; }

  void updatePrimaryInfo(std::shared_ptr<DialogPrimaryInfo> info);

  void setLastMessagePreview(std::shared_ptr<LastMessagePreview> preview) {
    _fields.lastMessagePreview = std::move(preview);
  }
  void setDialogType(DialogType type) { _fields.dialogType = type; }
  void setUnreadCount(std::optional<int> count) { _fields.unreadCount = count; }
  void setDate(std::optional<QDateTime> date) { _fields.date = std::move(date); }
  void setNativeMuted(std::optional<bool> muted, std::optional<QDateTime> until) {
    _fields.nativeMutedValue = muted;
    _fields.nativeMutedUntilValue = std::move(until);
  }
  void setScore(std::optional<int> score) { _score = score; }

 private:
  DialogFields _fields;
  std::optional<int> _score;
};

// Equal when every field and computed member is; the primary info by identity.
bool operator==(const BaseUnifiedDialogEntity& a, const BaseUnifiedDialogEntity& b);
size_t qHash(const BaseUnifiedDialogEntity& dialog, size_t seed = 0) noexcept;

}  // namespace lumra::core
