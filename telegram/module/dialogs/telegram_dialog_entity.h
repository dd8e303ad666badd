#pragma once

#include <QCoroTask>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_events_repository.h"
#include "telegram/engine/providers/brief_chat_info.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::features {
class NotificationFilterRepository;
}  // namespace lumra::features

namespace lumra::telegram {

// The dialog of one Telegram chat. Keeps its preview, draft and date from the chat's entry in
// the main chat list, its unread count and title from TDLib's chat updates, and its mute in
// step both ways between the app's setting and Telegram's. Made and disposed by its
// repository; the holders it listens to belong to the chat list and the mute store. GUI thread
// only.
class TelegramDialogEntity final : public core::UnifiedDialogEntity {
 public:
  using ChatInfoHolder = core::ValueNotifier<std::optional<BriefChatInfo>>;

  // `lastMessage` is a TDLib message or null; `chat` a TDLib chat.
  TelegramDialogEntity(core::AppEventsRepository& events, AccountSources sources,
                       nlohmann::json chat, ChatInfoHolder& chatInfo, nlohmann::json lastMessage,
                       features::NotificationFilterRepository& muteStore,
                       NotificationSettingsHolder& appMute);
  ~TelegramDialogEntity() override;

  std::int64_t chatId() const { return _chatId; }
  const nlohmann::json& chat() const { return _chat; }
  // Basic groups and supergroups, channels included.
  bool isGroup() const override;

  QCoro::Task<> loadAdditionalData(QPointer<QObject> view, core::DialogRecords& records) override;
  void dispose() override;

 private:
  void onChatInfo(const std::optional<BriefChatInfo>& info);
  QCoro::Task<> refreshLastMessage(nlohmann::json message);
  void onChatUpdate(const ChatUpdate& item);
  void onTelegramSettings(const nlohmann::json& settings);
  void onAppMute(const std::optional<core::DialogNotificationSettings>& settings);

  core::AppEventsRepository& _events;
  AccountSources _sources;
  nlohmann::json _chat;
  std::int64_t _chatId;
  ChatInfoHolder& _chatInfo;
  features::NotificationFilterRepository& _muteStore;
  std::optional<nlohmann::json> _telegramSettings;
  bool _appSettingSeen = false;
  // Only the latest preview started is kept: an older one finishing late never overwrites it.
  quint64 _previewGeneration = 0;
  core::Subscription _chatInfoSubscription;
  core::Subscription _appMuteSubscription;
  core::Subscription _chatUpdates;
};

}  // namespace lumra::telegram
