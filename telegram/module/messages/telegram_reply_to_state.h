#pragma once

#include <QColor>
#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/observable.h"
#include "core/ui/chats_text_styles.h"
#include "telegram/module/messages/account_sources.h"
#include "telegram/module/messages/message_reply_to_info.h"

namespace lumra::telegram {

// What loading a quote takes from where it is drawn.
struct ReplyInfoContext {
  QColor primaryColor;
  core::ui::ChatTextStyle normalStyle;
  // The dialogs repository's look-up of a channel's chat (a TDLib chat); none when unknown.
  std::function<QCoro::Task<std::optional<nlohmann::json>>(std::int64_t chatId)>
      messageOriginChannel;
};

// What a message replies to (a message of its chat, of another chat, or a story), loaded once
// for its quote box. A failed load leaves the value absent for the next draw to try again;
// draws while a load runs start none. GUI thread only.
class TelegramReplyToState : public core::ChangeNotifier {
 public:
  // `reply` is a TDLib message with a reply_to.
  TelegramReplyToState(AccountSources sources, const nlohmann::json& reply);

  const std::optional<MessageReplyToInfo>& value() const { return _value; }
  // The replying message's id.
  std::int64_t messageId() const { return _messageId; }
  bool isLoading() const { return _loading; }

  // Completes when the load has ended; the result arrives as the value.
  QCoro::Task<> loadReplyInfo(ReplyInfoContext context);

 private:
  QCoro::Task<std::optional<MessageReplyToInfo>> loadReplyToMessage(nlohmann::json replyTo);
  QCoro::Task<MessageReplyToInfo> loadReplyInSameChat(std::int64_t chatId,
                                                      std::int64_t messageId);
  QCoro::Task<MessageReplyToInfo> loadReplyFromOtherSource(nlohmann::json replyTo);
  QCoro::Task<MessageReplyToInfo> loadReplyToStory(std::int64_t storyId);
  QCoro::Task<PreviewSpan> previewOf(nlohmann::json content);
  PreviewSpan textSpan(const QString& text) const;

  AccountSources _sources;
  // Of the replying message only what the quote reads: a chat keeps one per replying message.
  nlohmann::json _replyTo;
  std::int64_t _chatId;
  std::int64_t _messageId;
  std::optional<nlohmann::json> _quote;
  std::optional<MessageReplyToInfo> _value;
  bool _loading = false;
  // Only while a load runs.
  ReplyInfoContext _context;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
