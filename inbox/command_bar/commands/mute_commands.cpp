#include "inbox/command_bar/commands/mute_commands.h"

namespace lumra::inbox {

QCoro::Task<> ToggleMuteChatCommand::runAction() {
  const auto dialog = getInputParam(*selectChatParam)->dialog;
  co_await _notificationFilter.updateNotificationSettings(
      {.dialogId = dialog->id(), .muted = !dialog->isMuted(), .mutedUntil = std::nullopt});
}

QCoro::Task<> MuteUntilChatCommand::runAction() {
  const auto dialogId = getInputParam(*selectChatParam)->dialog->id();
  const auto until = getInputParam(*dateInputParam)->date;
  co_await _notificationFilter.updateNotificationSettings(
      {.dialogId = dialogId, .muted = false, .mutedUntil = until});
}

}  // namespace lumra::inbox
