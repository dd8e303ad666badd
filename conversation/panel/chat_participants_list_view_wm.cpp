/*
 * Finds the group's record and the paging state of its members once, at construction, and works
 * out the name to show and the name to store. The name is read from the group record first and
 * from the dialog's title otherwise, but is saved only to the group record.
 */
#include "conversation/panel/chat_participants_list_view_wm.h"

#include "core/errors.h"

namespace lumra::conversation {

namespace {

std::shared_ptr<core::ParticipantsListState> participantsListState(
    core::ChatModulesAggregator& aggregator, const core::UnifiedObjectId& dialogId) {
  // Only core::Error becomes null; any other exception leaves the constructor.
  try {
    return aggregator.getParticipantsListState(dialogId);
  } catch (const core::Error&) {
    // No module or no participants repository: the panel lists nobody.
    return nullptr;
  }
}

}  // namespace

// `dialog` is moved from, so the later members read _dialog, which must stay declared before them.
ChatParticipantsListViewWm::ChatParticipantsListViewWm(ConversationServices& services,
                                                       DialogPtr dialog)
    : _services(services),
      _dialog(std::move(dialog)),
      _groupNotifier(services.groups.groups()[_dialog->id()]),
      _participantIds(participantsListState(services.aggregator, _dialog->id())) {}

QString ChatParticipantsListViewWm::initialGroupName() const {
  if (const auto& group = _groupNotifier.value(); group && !group->name().isEmpty())
    return group->name();
  const auto& info = _dialog->primaryInfo();
  return info ? info->title().value_or(QString()) : QString();
}

QCoro::Task<> ChatParticipantsListViewWm::_saveChanges(QString text) {
  const auto& group = _groupNotifier.value();
  // "  Team " is stored as "Team"; a text of spaces alone becomes empty and changes nothing.
  const QString name = text.trimmed();
  if (!group || name.isEmpty()) co_return;
  // Sent before the update is awaited, so it does not depend on the outcome.
  _services.analytics.groupNameChangedEvent(_dialog->messengerId());
  // Named, not braced in the co_await: g++ 12 destroys such temporaries twice.
  const qint64 groupId = group->id;
  features::UpdateGroupEntity update{name, group->photoPath};
  co_await _services.groups.updateGroup(groupId, std::move(update));
}

}  // namespace lumra::conversation
