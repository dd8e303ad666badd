/*
 * Derives a chat-list row's title and type from a compose chat and its recipients' records. A
 * change of the chat collects the person ids anew, renews the subscriptions to their records and
 * then recomputes the title; a change of one record goes straight to the recomputing. The row
 * keeps references to both notifiers, so they must outlive it. Disposing ends the subscriptions,
 * whose callbacks point to this row.
 */
#include "features/compose/compose_unified_dialog_entity.h"

#include <QDateTime>

#include "features/compose/compose_object_id.h"

namespace lumra::features {

namespace {

// Compose chats are never muted: one holder without settings serves them all.
core::UnifiedDialogEntity::NotificationSettingsHolder& noNotificationSettings() {
  // Created on the first call and kept until the program ends, so the reference stays valid for
  // any row.
  static core::UnifiedDialogEntity::NotificationSettingsHolder holder;
  return holder;
}

// Starting values only: title and type are replaced by the first onNotifiersUpdate. The date is
// the time the row is built, not a stored one.
core::DialogFields composeFields(qint64 composeId) {
  return core::DialogFields{
      .messengerId = core::MessengerId::unknown,
      .id = ComposeObjectId(composeId),
      .dialogType = core::DialogType::user,
      .primaryInfo =
          std::make_shared<core::DefaultDialogPrimaryInfo>(QStringLiteral("New chat"), false),
      .unreadCount = 0,
      .date = QDateTime::currentDateTime(),
  };
}

// Shows at most two names: A, B stays "A, B", while A, B, C becomes "A, B,...".
QString nameText(const QStringList& names) {
  if (names.size() <= 2) return names.join(QStringLiteral(", "));
  return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(",...");
}

}  // namespace

ComposeUnifiedDialogEntity::ComposeUnifiedDialogEntity(ComposeHolder& compose, qint64 composeId,
                                                       ParticipantsNotifier& participants)
    : UnifiedDialogEntity(composeFields(composeId), noNotificationSettings()),
      _compose(compose),
      _participants(participants) {
  _composeSubscription = _compose.listen([this](const auto&) { onComposeUpdate(); });
  // A stored chat is titled at once: its value may never change again (a restart, or the list
  // rebuilt when another compose chat comes or goes).
  if (_compose.value()) onComposeUpdate();
}

ComposeUnifiedDialogEntity::~ComposeUnifiedDialogEntity() = default;

std::optional<QString> ComposeUnifiedDialogEntity::draftText() const {
  if (!_compose.value()) return std::nullopt;
  return _compose.value()->draftText;
}

std::optional<core::DialogDraft> ComposeUnifiedDialogEntity::draft() const {
  const auto text = draftText();
  if (!text) return std::nullopt;
  return core::DialogDraft{.text = *text};
}

// A deleted chat has no value; the id list is then empty, which also drops the subscriptions to
// its former recipients.
void ComposeUnifiedDialogEntity::onComposeUpdate() {
  std::vector<qint64> personIds;
  if (const auto& chat = _compose.value()) {
    for (const auto& participant : chat->participants)
      personIds.push_back(participant.participantId.toLongLong());
  }
  updateParticipants(std::move(personIds));
}

void ComposeUnifiedDialogEntity::updateParticipants(std::vector<qint64> personIds) {
  // Ends the listeners of the previous recipients, who would otherwise go on updating this row.
  _personSubscriptions.clear();
  _personIds = std::move(personIds);
  for (const qint64 id : _personIds)
    _personSubscriptions.push_back(
        _participants[id].listen([this](const auto&) { onNotifiersUpdate(); }));
  // Needed even when the persons are the same, since the typed addresses may have changed.
  onNotifiersUpdate();
}

void ComposeUnifiedDialogEntity::onNotifiersUpdate() {
  int known = 0;
  QStringList names;
  for (const qint64 id : _personIds) {
    const auto& person = _participants.value(id);
    // A person without a loaded record counts neither for the title nor for the type; the listener
    // on that id updates the row when the record comes.
    if (!person) continue;
    ++known;
    if (!person->displayName.isEmpty()) names.append(person->displayName);
  }
  // Typed addresses follow the names and do not raise `known`. One loaded person A and two
  // addresses x and y give "New Message to A, x,..." and still the user type.
  if (const auto& chat = _compose.value()) names.append(chat->unknownParticipants);

  const bool group = known >= 2;
  const QString text = nameText(names);
  setDialogType(group ? core::DialogType::group : core::DialogType::user);
  updatePrimaryInfo(std::make_shared<core::DefaultDialogPrimaryInfo>(
      text.isEmpty() ? QStringLiteral("New Message") : QStringLiteral("New Message to ") + text,
      group));
}

QCoro::Task<> ComposeUnifiedDialogEntity::loadAdditionalData(QPointer<QObject>,
                                                             core::DialogRecords&) {
  co_return;
}

void ComposeUnifiedDialogEntity::dispose() {
  // The row's own listeners end before the base class is disposed, so no update reaches a disposed
  // row.
  _composeSubscription.cancel();
  _personSubscriptions.clear();
  UnifiedDialogEntity::dispose();
}

}  // namespace lumra::features
