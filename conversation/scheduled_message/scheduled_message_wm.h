#pragma once

#include <QCoroTask>
#include <QString>

#include "conversation/chat/conversation_services.h"
#include "core/chat_model/send_later_message.h"
#include "core/observable.h"

namespace lumra::inbox {
class BarCommand;
}

namespace lumra::conversation {

// The state and actions of one scheduled-message bubble. Its entity is fixed: a changed
// message gets a new bubble. None of the requests is awaited; their failures go to the
// uncaught-error handler. GUI thread only.
class ScheduledMessageWm {
 public:
  static inline const QString kTimePrompt = QStringLiteral("Change Send Message Time");

  ScheduledMessageWm(ConversationServices& services, core::SendLaterMessageEntity sendLaterMessage);
  ScheduledMessageWm(const ScheduledMessageWm&) = delete;
  ScheduledMessageWm& operator=(const ScheduledMessageWm&) = delete;

  const core::SendLaterMessageEntity& sendLaterMessage() const { return _sendLaterMessage; }
  core::ValueNotifier<bool>& isEditing() { return _editing; }
  // The editor's text as typed.
  core::ValueNotifier<QString>& editedText() { return _editedText; }
  bool isFailed() const;
  // While editing: a trimmed text that is neither empty nor the current one.
  bool canSaveMessage() const;

  void onEditPressed();
  void onSavePressed();
  void onTimeEditPressed();
  void onDeletePressed();
  void onSendNowPressed();
  void dispose();

 private:
  // These outlive the bubble: the palette may close after a new list has replaced it.
  static QCoro::Task<> editTime(ConversationServices& services,
                                core::SendLaterMessageEntity sendLaterMessage);
  static void onCommandComplete(core::ChatModulesAggregator& aggregator, inbox::BarCommand& command,
                                const core::SendLaterMessageEntity& sendLaterMessage);
  static QCoro::Task<> onTimeSelected(core::ChatModulesAggregator& aggregator,
                                      core::SendLaterMessageEntity sendLaterMessage, QDateTime date,
                                      core::SendLaterMessageType type);

  core::MessengerId messenger() const { return _sendLaterMessage.dialogId.messengerId(); }

  ConversationServices& _services;
  const core::SendLaterMessageEntity _sendLaterMessage;
  core::ValueNotifier<bool> _editing{false};
  core::ValueNotifier<QString> _editedText;
};

}  // namespace lumra::conversation
