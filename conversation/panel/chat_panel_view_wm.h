#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "conversation/chat/conversation_services.h"
#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::conversation {

// The state of one dialog's side panel: which person it shows, if any. A personal chat selects
// its own person once known; a pressed member or message author selects theirs. The selection
// is offered to the command palette while the panel lives. GUI thread only.
class ChatPanelViewWm {
 public:
  using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;
  using ParticipantHolder = features::ParticipantsRepository::ParticipantsNotifier::Holder;

  ChatPanelViewWm(ConversationServices& services, DialogPtr dialog);
  ~ChatPanelViewWm();

  void init();
  void dispose();

  const DialogPtr& dialog() const { return _dialog; }
  bool isUser() const { return _dialog->isUser(); }
  bool isGroup() const { return _dialog->isGroup(); }
  ParticipantHolder& getParticipantNotifier(qint64 participantId);
  core::ValueNotifier<std::optional<qint64>>& selectedParticipantId() { return _selected; }

  void setSelectedParticipantId(std::optional<qint64> participantId);
  void onCloseParticipantTap() { setSelectedParticipantId(std::nullopt); }

 private:
  static QCoro::Task<> _loadParticipantIdForPersonalDialog(ChatPanelViewWm* self,
                                                          std::weak_ptr<const bool> alive);

  ConversationServices& _services;
  DialogPtr _dialog;
  core::ValueNotifier<std::optional<qint64>> _selected;
  core::Subscription _events;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::conversation
