#pragma once

#include <QWidget>
#include <memory>

#include "conversation/chat/conversation_services.h"
#include "conversation/chat/send_later_messages_visibility_state.h"

namespace lumra::conversation {

class ScheduledMessagesView;

// The chat page of a messenger whose own chat view is not in this build: a note, and the
// dialog's scheduled messages below it while the chat page shows them.
class PendingChatPage final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kText =
      QStringLiteral("Messages of this chat are not shown in this build");

  // `visibility` is the chat page's; without one the scheduled messages stay hidden.
  PendingChatPage(ConversationServices& services, const core::UnifiedObjectId& dialogId,
                  SendLaterMessagesVisibilityState* visibility, QWidget* parent = nullptr);
  ~PendingChatPage() override;

  // Null while hidden.
  ScheduledMessagesView* scheduledMessages() const { return _scheduled; }

 private:
  void showScheduled(bool shown);

  ConversationServices& _services;
  std::shared_ptr<core::ChatModulesAggregator::SendLaterHolder> _messages;
  SendLaterMessagesVisibilityState _ownVisibility;
  ScheduledMessagesView* _scheduled = nullptr;
  core::Subscription _visibilitySubscription;
};

}  // namespace lumra::conversation
