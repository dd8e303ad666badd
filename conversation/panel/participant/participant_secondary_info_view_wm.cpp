/*
 * Keeps the state behind the bio and the contact buttons. Chat ids start from the aggregator's
 * cache, init fetches them when the cache has none, and messageButtonDialogs filters them for
 * display. Bio edits pass from _saveChanges to handOver, with _handedOver marking the save that is
 * running.
 */
#include "conversation/panel/participant/participant_secondary_info_view_wm.h"

#include <algorithm>

#include "core/fire_and_forget.h"

namespace lumra::conversation {

// The initializer of _availableDialogs calls messengerParticipantIds, which reads _participant.
// Members are initialized in the order of their declaration, so _participant must stay declared
// before _availableDialogs.
ParticipantSecondaryInfoViewWm::ParticipantSecondaryInfoViewWm(
    ConversationServices& services, qint64 participantId,
    std::optional<core::MessengerId> messenger)
    : _services(services),
      _participantId(participantId),
      _messenger(messenger),
      _participant(services.participants.participants()[participantId]),
      _availableDialogs(
          services.aggregator.getCachedDialogIdsForParticipant(messengerParticipantIds()), false) {}

ParticipantSecondaryInfoViewWm::~ParticipantSecondaryInfoViewWm() {
  dispose();
}

void ParticipantSecondaryInfoViewWm::init() {
  // A cached list counts even when it is empty, because the test is whether there is a value at
  // all.
  if (_availableDialogs.data()) return;
  core::fireAndForget(
      _availableDialogs.runFuture([this] { return _fetchAvailableDialogs(); }, true),
      "ParticipantSecondaryInfoViewWm._fetchAvailableDialogs");
}

void ParticipantSecondaryInfoViewWm::dispose() {
  // The view calls dispose and the destructor calls it again; the flag makes the second call do
  // nothing.
  if (std::exchange(_disposed, true)) return;
  _availableDialogs.dispose();
}

std::vector<core::UnifiedObjectId> ParticipantSecondaryInfoViewWm::messengerParticipantIds() const {
  const auto& person = participant();
  return person ? person->messengerParticipantIds : std::vector<core::UnifiedObjectId>{};
}

QStringList ParticipantSecondaryInfoViewWm::phoneNumbers() const {
  const auto& person = participant();
  return person ? person->phones : QStringList{};
}

QStringList ParticipantSecondaryInfoViewWm::emails() const {
  const auto& person = participant();
  return person ? person->emails : QStringList{};
}

QCoro::Task<ParticipantSecondaryInfoViewWm::DialogIds>
ParticipantSecondaryInfoViewWm::_fetchAvailableDialogs() {
  auto ids = messengerParticipantIds();
  // Without messenger ids there is nothing to look up, and the result is an empty list.
  if (ids.empty()) co_return DialogIds{};
  co_return co_await _services.aggregator.findDialogIdsForParticipant(std::move(ids));
}

ParticipantSecondaryInfoViewWm::DialogIds ParticipantSecondaryInfoViewWm::messageButtonDialogs()
    const {
  // Filters a copy, so the notifier keeps the full list; no data yet reads as no chats. With chats
  // in messengers A, B and A and a panel for A, only B is left; without a panel messenger all
  // three stay.
  DialogIds ids = _availableDialogs.data().value_or(DialogIds{});
  if (_messenger)
    std::erase_if(ids, [this](const auto& id) { return id.messengerId() == *_messenger; });
  return ids;
}

void ParticipantSecondaryInfoViewWm::_saveChanges(const QString& text) {
  const QString bio = text.trimmed();
  const auto& person = participant();
  // An unset _handedOver equals no string, not even an empty one, so clearing a stored bio is
  // still sent. A missing record does not stop the save.
  if ((person && person->bio == bio) || _handedOver == bio) return;
  _services.analytics.bioChangedEvent();
  core::fireAndForget(handOver(bio), "ParticipantsRepository.updateParticipantSecondaryInfo");
}

QCoro::Task<> ParticipantSecondaryInfoViewWm::handOver(QString bio) {
  _handedOver = bio;
  // This class is no QObject, so QPointer cannot guard it. The weak pointer expires when the
  // object is destroyed, and _handedOver is touched afterwards only if it has not.
  const std::weak_ptr<const bool> alive = _alive;
  std::exception_ptr failure;
  try {
    // Built outside the await: temporaries inside an awaited expression are not safe with g++ 12.
    auto update = _services.participants.updateParticipantSecondaryInfo(_participantId, bio);
    co_await std::move(update);
  } catch (...) {
    failure = std::current_exception();
  }
  // Stored or failed: from now on the record decides what differs.
  if (!alive.expired() && _handedOver == bio) _handedOver.reset();
  if (failure) std::rethrow_exception(failure);
}

void ParticipantSecondaryInfoViewWm::openPersonalChat(const core::UnifiedObjectId& dialogId) {
  const auto dialogs = _services.aggregator.dialogs().value();
  // A list that is not there yet counts as not listing the chat, which leads to a new one.
  const bool listed = dialogs && std::ranges::any_of(*dialogs, [&](const auto& dialog) {
                        return dialog->id() == dialogId;
                      });
  if (listed) {
    _services.appEvents.sendEvent(core::FocusChat(dialogId));
  } else {
    std::vector<core::ParticipantEntity> people;
    // Without a record the event goes out with an empty list of people.
    if (const auto& person = participant()) people.push_back(*person);
    _services.appEvents.sendEvent(core::CreateComposeChat(std::move(people)));
  }
  _services.analytics.messageInButtonPressedEvent(_messenger, dialogId.messengerId());
}

}  // namespace lumra::conversation
