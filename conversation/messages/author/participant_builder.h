#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "conversation/messages/message_row_services.h"

namespace lumra::conversation {

// Draws a messenger account's person, found in the people directory or, failing that, through
// the dialog's messenger, and draws again whenever the person changes. GUI thread only.
class ParticipantBuilder final : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(QWidget* parent,
                                         const std::optional<core::ParticipantEntity>& person)>;

  ParticipantBuilder(MessageRowServices& services, core::UnifiedObjectId messengerParticipantId,
                     core::UnifiedObjectId dialogId, Builder builder, QWidget* parent = nullptr);

  QWidget* content() const { return _content; }

 private:
  static QCoro::Task<> _loadParticipant(QPointer<ParticipantBuilder> self,
                                        MessageRowServices* services,
                                        core::UnifiedObjectId messengerParticipantId,
                                        core::UnifiedObjectId dialogId);
  void follow(qint64 participantId);
  void rebuild(const std::optional<core::ParticipantEntity>& person);

  MessageRowServices& _services;
  Builder _builder;
  QWidget* _content = nullptr;
  core::Subscription _subscription;
};

}  // namespace lumra::conversation
