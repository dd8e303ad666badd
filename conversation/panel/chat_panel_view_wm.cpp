/*
 * Holds the selected participant id of one dialog's panel and mirrors that person's record into
 * the shared initialCommandData. A selection comes from an app event, from the cached id of a
 * personal dialog, or from a lookup that finishes later; all of them pass through
 * setSelectedParticipantId(), which keeps the two in step.
 */
#include "conversation/panel/chat_panel_view_wm.h"

#include "core/fire_and_forget.h"

namespace lumra::conversation {

ChatPanelViewWm::ChatPanelViewWm(ConversationServices& services, DialogPtr dialog)
    : _services(services), _dialog(std::move(dialog)) {}

ChatPanelViewWm::~ChatPanelViewWm() {
  dispose();
}

void ChatPanelViewWm::init() {
  _events = _services.appEvents.eventsStream().listen([this](const core::AppEventPtr& event) {
    if (const auto* select = event->as<core::SelectParticipantToShowInPanel>())
      setSelectedParticipantId(select->participantId);
  });
  if (!isUser()) return;
  if (const auto cached = _services.aggregator.getParticipantIdForPersonalDialogCached(_dialog->id()))
    return setSelectedParticipantId(*cached);
  core::fireAndForget(_loadParticipantIdForPersonalDialog(this, _alive),
                      "ChatPanelViewWm._loadParticipantIdForPersonalDialog");
}

void ChatPanelViewWm::dispose() {
  // The view calls this and the destructor calls it again; the reset token makes the second call
  // do nothing and tells a pending lookup to stop.
  if (!_alive) return;
  _alive.reset();
  _events.cancel();
  // Has to read the selection before it is disposed. A panel with nobody selected leaves the
  // shared entry alone.
  if (_selected.value()) _services.initialCommandData.participant.reset();
  _selected.dispose();
}

ChatPanelViewWm::ParticipantHolder& ChatPanelViewWm::getParticipantNotifier(qint64 participantId) {
  return _services.participants.participants()[participantId];
}

void ChatPanelViewWm::setSelectedParticipantId(std::optional<qint64> participantId) {
  // Written before the notifier is set, so its listeners already find the matching record.
  _services.initialCommandData.participant =
      participantId ? getParticipantNotifier(*participantId).value() : std::nullopt;
  _selected.set(participantId);
}

// Static, with its own weak token, because `self` may be destroyed during the wait: after it,
// `alive` must be checked before `self` is touched.
QCoro::Task<> ChatPanelViewWm::_loadParticipantIdForPersonalDialog(
    ChatPanelViewWm* self, std::weak_ptr<const bool> alive) {
  const auto id =
      co_await self->_services.aggregator.getParticipantIdForPersonalDialog(self->_dialog->id());
  // The panel went away meanwhile.
  if (alive.expired() || !id) co_return;
  self->setSelectedParticipantId(*id);
}

}  // namespace lumra::conversation
