/*
 * Holds the draft and editing flag of one scheduled message and turns the user's actions into
 * requests to the aggregator. Saving, deleting and sending at once start a request and report to
 * analytics without waiting for its result. Changing the time takes longer: a command bar is
 * opened, its choice is picked out on completion, and a second task sends the change. That path is
 * static and works on copies of the message, so it doesn't need this object once started.
 */
#include "conversation/scheduled_message/scheduled_message_wm.h"

#include "core/fire_and_forget.h"
#include "inbox/command_bar/commands/send_later_commands.h"

namespace lumra::conversation {

// The draft is copied from the member, since the parameter has been moved from by then; this needs
// _sendLaterMessage to be declared before _editedText.
ScheduledMessageWm::ScheduledMessageWm(ConversationServices& services,
                                       core::SendLaterMessageEntity sendLaterMessage)
    : _services(services),
      _sendLaterMessage(std::move(sendLaterMessage)),
      _editedText(_sendLaterMessage.messageText) {}

bool ScheduledMessageWm::isFailed() const {
  return _sendLaterMessage.status == core::SendLaterMessageStatus::failed;
}

bool ScheduledMessageWm::canSaveMessage() const {
  // Only the draft is trimmed: with the message "Hi", a draft of " Hi " becomes "Hi" and can't be
  // saved, while "Hi!" can.
  const QString edited = _editedText.value().trimmed();
  return _editing.value() && !edited.isEmpty() && edited != _sendLaterMessage.messageText;
}

// The draft isn't reset: the editor opens on whatever _editedText holds, at first the message's
// own text.
void ScheduledMessageWm::onEditPressed() {
  _editing.set(true);
}

void ScheduledMessageWm::onSavePressed() {
  // Read before the flag is cleared, because clearing it makes the bubble replace its editor.
  const QString text = _editedText.value().trimmed();
  _editing.set(false);
  const auto& m = _sendLaterMessage;
  core::fireAndForget(
      _services.aggregator.changeSendLaterMessage(
          core::CreateSendLaterMessageDto{.dialogId = m.dialogId,
                                          .messageText = text,
                                          .sendDate = m.sendDate,
                                          .type = m.type,
                                          .sendIfNewerThanMessageId = m.sendIfNewerThanMessageId},
          m.messageId),
      "ScheduledMessage.onSavePressed");
  _services.analytics.sendLaterMessageContentEditedEvent(messenger());
}

void ScheduledMessageWm::onTimeEditPressed() {
  core::fireAndForget(editTime(_services, _sendLaterMessage), "ScheduledMessage.onTimeEditPressed");
}

QCoro::Task<> ScheduledMessageWm::editTime(ConversationServices& services,
                                           core::SendLaterMessageEntity sendLaterMessage) {
  // The scopes' services outlive the palette; the page's services may not.
  auto& analytics = services.analytics;
  // Taken before the first suspension, so that `services` isn't used after the wait.
  auto& aggregator = services.aggregator;
  // Lives in this coroutine's frame, which stays until the bar has closed; that is why the
  // callback below may hold it by reference.
  inbox::ReSelectSendLaterTimeCommand command(kTimePrompt, services.is24HourFormat, services.clock,
                                              sendLaterMessage.type);
  command.init(nullptr);
  command.addCompletedCallback([&aggregator, &command, sendLaterMessage] {
    onCommandComplete(aggregator, command, sendLaterMessage);
  });
  // Kept in a local for the event after the wait.
  const auto messenger = sendLaterMessage.dialogId.messengerId();
  // Awaited from a named task: temporaries inside a co_await expression are not safe here.
  auto closed = services.openCommandBar(command);
  co_await std::move(closed);
  analytics.sendLaterMessageTimeEditedEvent(messenger);
}

void ScheduledMessageWm::onCommandComplete(core::ChatModulesAggregator& aggregator,
                                           inbox::BarCommand& command,
                                           const core::SendLaterMessageEntity& sendLaterMessage) {
  std::shared_ptr<const inbox::DateSuggestion> date;
  std::shared_ptr<const inbox::SendLaterTypeSuggestion> type;
  // Picks the first date and the first type among the selected suggestions, in whatever order they
  // come; the casts give null for other kinds.
  for (const auto& suggestion : command.selectedSuggestions().value()) {
    if (!date) date = std::dynamic_pointer_cast<const inbox::DateSuggestion>(suggestion);
    if (!type) type = std::dynamic_pointer_cast<const inbox::SendLaterTypeSuggestion>(suggestion);
  }
  // Both are needed: leaving the bar with only a date chosen changes nothing.
  if (!date || !type) return;
  core::fireAndForget(onTimeSelected(aggregator, sendLaterMessage, date->date, type->type),
                      "ScheduledMessage.onTimeSelected");
}

// The parameters are taken by value because the task goes on after the command and its suggestions
// are gone.
QCoro::Task<> ScheduledMessageWm::onTimeSelected(core::ChatModulesAggregator& aggregator,
                                                 core::SendLaterMessageEntity sendLaterMessage,
                                                 QDateTime date, core::SendLaterMessageType type) {
  // "If no reply" chosen anew counts replies from the chat's current last message on.
  auto condition =
      type == sendLaterMessage.type ? sendLaterMessage.sendIfNewerThanMessageId : std::nullopt;
  // Three outcomes: an unchanged type keeps its message id, a switch away from ifNoReply leaves
  // the condition empty, and a switch to it takes the id of the chat's last message.
  if (type != sendLaterMessage.type && type == core::SendLaterMessageType::ifNoReply) {
    auto finding = aggregator.getDialogById(sendLaterMessage.dialogId);
    const auto dialog = co_await std::move(finding);
    // If the chat isn't found or has no last message, the condition stays empty and the change is
    // still sent.
    if (dialog && dialog->lastMessagePreview())
      condition = dialog->lastMessagePreview()->messageId();
  }
  core::CreateSendLaterMessageDto dto{.dialogId = sendLaterMessage.dialogId,
                                      .messageText = sendLaterMessage.messageText,
                                      .sendDate = std::move(date),
                                      .type = type,
                                      .sendIfNewerThanMessageId = std::move(condition)};
  // The message id tells the aggregator which scheduled message the new values are for.
  auto change = aggregator.changeSendLaterMessage(std::move(dto), sendLaterMessage.messageId);
  co_await std::move(change);
}

void ScheduledMessageWm::onDeletePressed() {
  core::fireAndForget(_services.aggregator.deleteSendLaterMessage(_sendLaterMessage.dialogId,
                                                                  _sendLaterMessage.messageId),
                      "ScheduledMessage.onDeletePressed");
  // Reported as soon as the request is started, whatever its outcome.
  _services.analytics.sendLaterMessageDeletedEvent(messenger());
}

void ScheduledMessageWm::onSendNowPressed() {
  core::fireAndForget(_services.aggregator.sendLaterMessageNow(_sendLaterMessage.dialogId,
                                                               _sendLaterMessage.messageId),
                      "ScheduledMessage.onSendNowPressed");
  _services.analytics.sendLaterMessageSentNowEvent(messenger());
}

// To be called once no widget uses the notifiers any more; the bubble does so at the end of its
// destructor.
void ScheduledMessageWm::dispose() {
  _editing.dispose();
  _editedText.dispose();
}

}  // namespace lumra::conversation
