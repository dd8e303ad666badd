#pragma once

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "conversation/chat/conversation_services.h"
#include "core/future_notifier.h"

namespace lumra::conversation {

// The state behind a person's bio and ways to reach them: the person's personal chats in
// messengers other than the panel's own, their numbers and addresses. GUI thread only.
class ParticipantSecondaryInfoViewWm {
 public:
  using DialogIds = std::vector<core::UnifiedObjectId>;
  using ParticipantHolder = features::ParticipantsRepository::ParticipantsNotifier::Holder;

  ParticipantSecondaryInfoViewWm(ConversationServices& services, qint64 participantId,
                                 std::optional<core::MessengerId> messenger);
  ~ParticipantSecondaryInfoViewWm();

  // Looks the person's chats up unless the aggregator has them cached.
  void init();
  void dispose();

  qint64 participantId() const { return _participantId; }
  const std::optional<core::MessengerId>& messenger() const { return _messenger; }
  ParticipantHolder& participantNotifier() { return _participant; }
  const std::optional<core::ParticipantEntity>& participant() const { return _participant.value(); }
  core::FutureNotifier<DialogIds>& availableDialogsNotifier() { return _availableDialogs; }
  std::vector<core::UnifiedObjectId> messengerParticipantIds() const;
  QStringList phoneNumbers() const;
  QStringList emails() const;

  // The available chats whose messenger is not the panel's own, in order.
  DialogIds messageButtonDialogs() const;

  // Stores `bio` (trimmed) when it differs from the stored one.
  void _saveChanges(const QString& bio);
  // Focuses the chat when the inbox lists it, else starts a new chat with the person.
  void openPersonalChat(const core::UnifiedObjectId& dialogId);

 private:
  QCoro::Task<DialogIds> _fetchAvailableDialogs();
  QCoro::Task<> handOver(QString bio);

  ConversationServices& _services;
  qint64 _participantId;
  std::optional<core::MessengerId> _messenger;
  ParticipantHolder& _participant;
  core::FutureNotifier<DialogIds> _availableDialogs;
  // The bio of the latest save while it runs, which the record may not show yet.
  std::optional<QString> _handedOver;
  bool _disposed = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
