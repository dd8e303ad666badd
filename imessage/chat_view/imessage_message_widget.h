#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "conversation/messages/menu/message_popover_controller.h"
#include "conversation/messages/message_row_services.h"
#include "conversation/messages/unified_message_widget.h"
#include "imessage/chat_view/chat_item_state.h"
#include "imessage/chat_view/chat_reactions.h"

namespace lumra::imessage {

class IMessageDialogsAccess;

// The tapbacks a row shows: every other person's; the user's own unless a temporary one of the
// same kind stands for it (so a tapback being placed shows once after Messages records it);
// the temporary ones; no removals.
std::vector<MessageReactionModel> shownReactions(const std::vector<MessageReactionModel>& all);
// What picking `option` in the menu asks for: removing it when the user's first shown tapback
// is of its kind, adding it otherwise.
MessageReactionType menuChoice(const std::vector<MessageReactionModel>& shown,
                               const MessageReactionType& option);

// The row of one delivered message: its sender, text, quote, attachments, tapbacks and the
// tapback menu. Follows the message's tapbacks while it lives. GUI thread only.
class IMessageMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kReactionFailed = QStringLiteral("Failed to perform reaction");
  static inline const QString kRetry = QStringLiteral("Retry");

  struct Config {
    MessageChatItem item;
    ChatReactions::Notifier::Holder& reactions;
    bool isGroup = false;
    std::function<void()> onReply;
    // Called when the shown tapbacks change, so that the list builds the row anew.
    std::function<void()> onReactionsChanged;
  };

  IMessageMessageWidget(conversation::MessageRowServices& services,
                        conversation::MessagePopoverController& popovers,
                        IMessageDialogsAccess& dialogs, Config config, QWidget* parent = nullptr);

  const std::vector<MessageReactionModel>& reactions() const { return _shown; }
  const core::MessageSender& sender() const { return _sender; }
  conversation::UnifiedMessageWidget& unified() const { return *_unified; }
  // The menu's tapback options, as the menu loads them.
  conversation::ReactionOptionsLoader reactionOptions();
  QCoro::Task<> onReactionPressed(MessageReactionType type);

 private:
  conversation::UnifiedMessage unifiedMessage();
  QWidget* reactionsRow(const conversation::MessageRowContext& context);
  void updateReactions(const std::optional<std::vector<MessageReactionModel>>& all);
  std::optional<qint64> getParticipantByReaction(const MessageReactionModel& reaction) const;
  void showFailure(MessageReactionType type);

  conversation::MessageRowServices& _services;
  conversation::MessagePopoverController& _popovers;
  IMessageDialogsAccess& _dialogs;
  Config _config;
  std::vector<MessageReactionModel> _shown;
  core::MessageSender _sender = core::MessageMyProfileSender{};
  conversation::UnifiedMessageWidget* _unified = nullptr;
  core::Subscription _reactionsSubscription;
};

}  // namespace lumra::imessage
