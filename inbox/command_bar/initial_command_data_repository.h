#pragma once

#include <memory>
#include <optional>

#include "core/chat_model/participant_entity.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "features/split_inboxes/split_inbox_model.h"
#include "inbox/command_bar/command_input_param.h"

namespace lumra::inbox {

// What the user is looking at, so that a command can take it without asking. Each field is
// written by its owner whenever the selection changes: the focused chat by the chats page,
// the split inbox of the selected tab by the tab bar, the participant by the side panel.
class InitialCommandDataRepository {
 public:
  std::shared_ptr<core::UnifiedDialogEntity> dialog;
  std::optional<features::SplitInboxModel> splitInbox;
  std::optional<core::ParticipantEntity> participant;

  // A value of the parameter's kind, or null.
  SuggestionPtr getPrefilledParam(const CommandInputParam& param) const {
    return param.prefilledFrom(*this);
  }
};

}  // namespace lumra::inbox
