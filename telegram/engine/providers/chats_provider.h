#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "telegram/engine/providers/tdlib_data_updates_provider.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"

namespace lumra::telegram {

// A TDLib update about one chat, unchanged, with the chat it concerns.
struct ChatUpdate {
  std::int64_t chatId = 0;
  TdObject update;
};

// Carries the chat-scoped updates to whoever follows one chat, and the chat requests.
class ChatsProvider : public TdlibDataUpdatesProvider<ChatUpdate>,
                      public TdlibUpdatesProviderTypicalWrappers<ChatsProvider> {
 public:
  ChatsProvider() : TdlibDataUpdatesProvider("ChatsProvider") {}

  // The updates of `chatId` whose exact type is one of `types`.
  core::Subscription filter(std::int64_t chatId, std::vector<std::string> types, Listener listener);

  QCoro::Task<nlohmann::json> getChat(std::int64_t chatId);
  QCoro::Task<> openChat(std::int64_t chatId);
  QCoro::Task<> markAsRead(std::int64_t chatId, std::vector<std::int64_t> messageIds);
  // `settings` is the chat's current chatNotificationSettings; the chat gets `muteForSeconds`
  // as its own mute_for, off its scope's default, and keeps every other field.
  QCoro::Task<> setNotificationSettings(std::int64_t chatId, nlohmann::json settings,
                                        int muteForSeconds);
  // Both yield the new chat's id.
  QCoro::Task<std::int64_t> createBasicGroupChat(std::string title,
                                                 std::vector<std::int64_t> userIds);
  QCoro::Task<std::int64_t> createPersonChat(std::int64_t userId);
  QCoro::Task<nlohmann::json> searchChats(std::string query);

 protected:
  void updatesListener(const TdObject& update) override;
  UpdateKeys keysOf(const ChatUpdate& item) const override;
};

}  // namespace lumra::telegram
