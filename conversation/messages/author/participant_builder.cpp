/*
 * Draws a person whose directory id is not known at first. The constructor draws without a person
 * and starts a lookup, which tries the saved participants and then the aggregator; once an id is
 * found, follow() redraws from that directory entry on every change.
 */
#include "conversation/messages/author/participant_builder.h"

#include <QVBoxLayout>

#include "core/fire_and_forget.h"

namespace lumra::conversation {

ParticipantBuilder::ParticipantBuilder(MessageRowServices& services,
                                       core::UnifiedObjectId messengerParticipantId,
                                       core::UnifiedObjectId dialogId, Builder builder,
                                       QWidget* parent)
    : QWidget(parent), _services(services), _builder(std::move(builder)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Gives the widget content while the lookup runs, and for good if no id is found.
  rebuild(std::nullopt);
  core::fireAndForget(_loadParticipant(this, &services, std::move(messengerParticipantId),
                                       std::move(dialogId)),
                      "ParticipantBuilder._loadParticipant");
}

QCoro::Task<> ParticipantBuilder::_loadParticipant(QPointer<ParticipantBuilder> self,
                                                   MessageRowServices* services,
                                                   core::UnifiedObjectId messengerParticipantId,
                                                   core::UnifiedObjectId dialogId) {
  const auto saved = co_await services->participants.getSavedParticipant(messengerParticipantId);
  std::optional<qint64> id;
  if (saved) {
    id = saved->id;
  } else {
    // Spares the aggregator request when the widget went away during the first wait.
    if (!self) co_return;
    id = co_await services->aggregator.getParticipantId(dialogId, messengerParticipantId);
  }
  // Checked again because the second wait may also have outlasted the widget.
  if (id && self) self->follow(*id);
}

void ParticipantBuilder::follow(qint64 participantId) {
  auto& entry = _services.participants.participants()[participantId];
  // Listening does not draw the value already there, so the entry's current person is drawn
  // separately below.
  _subscription = entry.listen([this](const auto& person) { rebuild(person); });
  rebuild(entry.value());
}

void ParticipantBuilder::rebuild(const std::optional<core::ParticipantEntity>& person) {
  delete _content;
  _content = _builder(this, person);
  if (_content) layout()->addWidget(_content);
}

}  // namespace lumra::conversation
