#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <vector>

#include "core/observable.h"
#include "whatsapp/models/message_model.h"
#include "whatsapp/models/reaction_model.h"
#include "whatsapp/module/message_attachment_state.h"

namespace lumra::whatsapp {

class WhatsappClient;
class WaMediaCacheRepository;
class MessageModelState;

using MessageModelStatePtr = std::shared_ptr<MessageModelState>;

// One shown message with what the page holds beside it: its reactions, the message it quotes
// and its media. Both loads start with the state and run on their own; one that fails leaves
// its part out. GUI thread only.
class MessageModelState : public core::ChangeNotifier {
 public:
  // Makes the state of another message, such as the quoted one.
  using StateFactory = std::function<MessageModelStatePtr(const MessageModel&)>;

  MessageModelState(MessageModel message, WhatsappClient& client, StateFactory stateFactory,
                    WaMediaCacheRepository& mediaCache);

  const MessageModel& message() const { return _message; }
  // Present exactly when the message has media.
  MessageAttachmentState* attachmentState() const { return _attachmentState.get(); }
  const std::vector<ReactionModel>& reactions() const { return _reactions; }
  const MessageModelStatePtr& repliedMessage() const { return _repliedMessage; }
  bool hasRepliedMessage() const { return _message.hasQuotedMsg; }

  // The sender's earlier reaction goes; an empty reaction text only withdraws it.
  void updateReaction(const ReactionModel& reaction);
  void updateMessage(std::optional<QString> newBody);

  void dispose() override;

 private:
  QCoro::Task<> loadReactions();
  QCoro::Task<> loadRepliedMessage();

  MessageModel _message;
  WhatsappClient& _client;
  StateFactory _stateFactory;
  std::unique_ptr<MessageAttachmentState> _attachmentState;
  std::vector<ReactionModel> _reactions;
  MessageModelStatePtr _repliedMessage;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
