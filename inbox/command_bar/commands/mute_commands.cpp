#include "inbox/command_bar/commands/mute_commands.h"

namespace lumra::inbox {

// The settings are built before the co_await: this compiler destroys a braced temporary of an
// awaited call twice.
QCoro::Task<> ToggleMuteChatCommand::runAction() {
  const auto dialog = getInputParam(*selectChatParam)->dialog;
  core::DialogNotificationSettings settings{
      .dialogId = dialog->id(), .muted = !dialog->isMuted(), .mutedUntil = std::nullopt};
  auto update = _notificationFilter.updateNotificationSettings(std::move(settings));
  co_await std::move(update);
}

QCoro::Task<> MuteUntilChatCommand::runAction() {
  core::DialogNotificationSettings settings{.dialogId = getInputParam(*selectChatParam)->dialog->id(),
                                            .muted = false,
                                            .mutedUntil = getInputParam(*dateInputParam)->date};
  auto update = _notificationFilter.updateNotificationSettings(std::move(settings));
  co_await std::move(update);
}

}  // namespace lumra::inbox
