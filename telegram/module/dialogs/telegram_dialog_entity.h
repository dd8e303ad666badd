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
class GroupsRepository;
class NotificationFilterRepository;
class ParticipantsRepository;
}  // namespace lumra::features

namespace lumra::telegram {

class AvatarDownloadQueue;

// What names and pictures a Telegram dialog once its row shows: the app's group records and
// people, and the queue of Telegram photo downloads. All outlive the dialogs.
struct TelegramDialogBinding {
  features::GroupsRepository& groups;
  features::ParticipantsRepository& people;
  AvatarDownloadQueue& avatars;
};

// The dialog of one Telegram chat. Keeps its preview, draft and date from the chat's entry in
// the main chat list, its unread count and title from TDLib's chat updates, and its mute in
// step both ways between the app's setting and Telegram's. Once its row shows, its title and
// picture come from the app's person or group record, with Telegram's photo where the app has
// none. Made and disposed by its repository; the holders it listens to belong to the chat list and
// the mute store. GUI thread only.
class TelegramDialogEntity final : public core::UnifiedDialogEntity {
 public:
  using ChatInfoHolder = core::ValueNotifier<std::optional<BriefChatInfo>>;

  // `lastMessage` is a TDLib message or null; `chat` a TDLib chat.
  TelegramDialogEntity(core::AppEventsRepository& events, AccountSources sources,
                       nlohmann::json chat, ChatInfoHolder& chatInfo, nlohmann::json lastMessage,
                       features::NotificationFilterRepository& muteStore,
                       NotificationSettingsHolder& appMute, TelegramDialogBinding binding);
  ~TelegramDialogEntity() override;

  std::int64_t chatId() const { return _chatId; }
  const nlohmann::json& chat() const { return _chat; }
  // Basic groups and supergroups, channels included.
  bool isGroup() const override;

  // Binds the person's or the group's record in place of the generic binding: the Telegram
  // info is final.
  QCoro::Task<> loadAdditionalData(QPointer<QObject> view, core::DialogRecords& records) override;
  void dispose() override;

 private:
  void onTitleChanged(const QString& title);
  QCoro::Task<> setGroupNativeName(QString title);
  void bind(std::shared_ptr<core::DialogPrimaryInfo> info);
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
  TelegramDialogBinding _binding;
  // The record-backed info this dialog made; it is disposed with the dialog.
  std::shared_ptr<core::DialogPrimaryInfo> _boundInfo;
  std::optional<nlohmann::json> _telegramSettings;
  // Only the latest preview started is kept: an older one finishing late never overwrites it.
  quint64 _previewGeneration = 0;
  core::Subscription _chatInfoSubscription;
  core::Subscription _appMuteSubscription;
  core::Subscription _chatUpdates;
};

}  // namespace lumra::telegram
