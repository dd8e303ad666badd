#pragma once

#include <QString>
#include <memory>

#include "conversation/chat/conversation_services.h"
#include "core/chat_module/participants_list_state.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::conversation {

// The group part of the side panel: the group's editable name and its paged members. The
// members' pages belong to the messenger's participants repository, so a panel shown again
// reuses what was loaded. GUI thread only.
class ChatParticipantsListViewWm {
 public:
  using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;
  using GroupHolder = features::GroupsRepository::Groups::Holder;

  ChatParticipantsListViewWm(ConversationServices& services, DialogPtr dialog);

  const DialogPtr& dialog() const { return _dialog; }
  GroupHolder& groupNotifier() { return _groupNotifier; }
  // Null when the dialog's messenger has no module or no participants repository.
  const std::shared_ptr<core::ParticipantsListState>& participantIdsController() const {
    return _participantIds;
  }
  features::ParticipantsRepository::ParticipantsNotifier& participants() {
    return _services.participants.participants();
  }
  // The name the field starts with: the group's, else the dialog's title.
  QString initialGroupName() const;

  // Stores a non-empty trimmed name, every time it is called, while the group record exists.
  QCoro::Task<> _saveChanges(QString text);

 private:
  ConversationServices& _services;
  DialogPtr _dialog;
  GroupHolder& _groupNotifier;
  std::shared_ptr<core::ParticipantsListState> _participantIds;
};

}  // namespace lumra::conversation
