#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "telegram/engine/providers/tdlib_data_updates_provider.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"

namespace lumra::telegram {

// A TDLib update about messages of one chat, unchanged, with the ids it concerns (a sent
// message's new and old id both).
struct MessageUpdate {
  std::int64_t chatId = 0;
  std::vector<std::int64_t> messageIds;
  TdObject update;
};

// Carries the message-scoped updates to the open message views, and the message requests.
class MessagesProvider : public TdlibDataUpdatesProvider<MessageUpdate>,
                         public TdlibUpdatesProviderTypicalWrappers<MessagesProvider> {
 public:
  static constexpr int kHistoryPage = 20;
  static constexpr int kReactionsRowSize = 6;

  MessagesProvider() : TdlibDataUpdatesProvider("MessagesProvider") {}

  // The updates whose exact type is one of `types`, of `chatId` and about `messageId` when
  // given.
  core::Subscription filter(std::vector<std::string> types, Listener listener,
                            std::optional<std::int64_t> chatId = {},
                            std::optional<std::int64_t> messageId = {});

  QCoro::Task<std::vector<nlohmann::json>> getHistory(std::int64_t chatId,
                                                      std::int64_t fromMessageId, int offset);
  QCoro::Task<nlohmann::json> getMessage(std::int64_t chatId, std::int64_t messageId);
  // `replyTo` is an inputMessageReplyToMessage.
  QCoro::Task<nlohmann::json> sendMessage(std::int64_t chatId, nlohmann::json inputContent,
                                          std::optional<nlohmann::json> replyTo = {});
  QCoro::Task<nlohmann::json> sendMessageAlbum(std::int64_t chatId,
                                               std::vector<nlohmann::json> inputContents,
                                               std::optional<nlohmann::json> replyTo = {});
  // `inputText` is an inputMessageText.
  QCoro::Task<nlohmann::json> editMessage(std::int64_t chatId, std::int64_t messageId,
                                          nlohmann::json inputText);
  QCoro::Task<> deleteMessage(std::int64_t chatId, std::vector<std::int64_t> messageIds);
  QCoro::Task<> setDraft(std::int64_t chatId, std::optional<nlohmann::json> draft);
  QCoro::Task<> sendReaction(std::int64_t chatId, std::int64_t messageId,
                             nlohmann::json reactionType);
  QCoro::Task<> removeReaction(std::int64_t chatId, std::int64_t messageId,
                               nlohmann::json reactionType);
  QCoro::Task<nlohmann::json> getAvailableReactions(std::int64_t chatId, std::int64_t messageId);

 protected:
  void updatesListener(const TdObject& object) override;
  UpdateKeys keysOf(const MessageUpdate& item) const override;
};

}  // namespace lumra::telegram
