#pragma once

#include <QCoroTask>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "conversation/messages/menu/reaction_menu_dependency.h"
#include "core/observable.h"
#include "telegram/engine/text/formatted_text_spans.h"
#include "telegram/module/message/reaction_type.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// One reaction on a message.
struct TelegramReaction {
  ReactionType type;
  // TDLib message senders, in TDLib's order.
  std::vector<nlohmann::json> recentSenders;
  // Whether the user set it.
  bool chosen = false;
};

// The reactions of one message as TDLib reports them, following TDLib's updates of them; what
// the message menu offers and does for reactions; what the reactions row shows. The chat view
// makes one per message id and disposes them with itself. GUI thread only.
class TelegramMessageReactionsDependency final : public core::ChangeNotifier {
 public:
  TelegramMessageReactionsDependency(AccountSources sources, std::int64_t chatId,
                                     std::function<void()> markRead, const nlohmann::json& message,
                                     std::function<void()> reactionSent);
  ~TelegramMessageReactionsDependency() override;

  // In TDLib's order, at most one entry per reaction type.
  const std::vector<TelegramReaction>& reactionsMap() const { return _reactionsMap; }
  std::int64_t chatId() const { return _chatId; }
  std::int64_t messageId() const { return _messageId; }

  // The menu's inputs; the options are asked for when a menu reads them, once per opening.
  conversation::ReactionMenuDependency<ReactionType> reactionMenuDependency();
  bool _isSelected(const ReactionType& reaction) const;
  // Removes a chosen reaction, adds any other; a failed request changes nothing and is thrown.
  QCoro::Task<> onReactionPressed(ReactionType reaction);
  // Top, recent, then popular reactions, each type once.
  QCoro::Task<std::vector<ReactionType>> _getAvailableReactions();
  // A star, a custom emoji's sticker in a square (empty until fetched), an emoji as text;
  // null for a kind it does not know.
  QWidget* reactionIconBuilder(QWidget* parent, const ReactionType& reaction, int size) const;

  void dispose() override;

 private:
  void fill(const nlohmann::json& reactions);
  void onUpdate(const nlohmann::json& update);
  QCoro::Task<> refetch();

  AccountSources _sources;
  std::int64_t _chatId;
  // The message's own ids: the view makes one of these per message it showed, kept while it lives.
  std::int64_t _messageChatId;
  std::int64_t _messageId;
  std::function<void()> _markRead;
  std::function<void()> _reactionSent;
  std::vector<TelegramReaction> _reactionsMap;
  core::Subscription _updates;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
