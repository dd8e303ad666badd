#pragma once

#include <QWidget>
#include <vector>

#include "conversation/chat/conversation_services.h"

namespace lumra::conversation {

class ScheduledMessage;

// A dialog's scheduled messages as bubbles, in list order. A message whose fields are all
// unchanged keeps its bubble (and an edit in progress) across new lists; a changed one gets
// a fresh bubble. GUI thread only.
class ScheduledMessagesView final : public QWidget {
  Q_OBJECT
 public:
  using Holder = core::ChatModulesAggregator::SendLaterHolder;

  ScheduledMessagesView(ConversationServices& services, Holder& messages, QWidget* parent = nullptr);

  const std::vector<ScheduledMessage*>& bubbles() const { return _bubbles; }

 private:
  void update(const std::optional<std::vector<core::SendLaterMessageEntity>>& messages);

  ConversationServices& _services;
  std::vector<ScheduledMessage*> _bubbles;
  core::Subscription _subscription;
};

}  // namespace lumra::conversation
