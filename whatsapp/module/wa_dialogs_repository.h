#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/chat_module/dialogs_repository.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_events_repository.h"
#include "core/observable.h"
#include "core/utils/dialog_title_search.h"
#include "whatsapp/client/whatsapp_event.h"
#include "whatsapp/module/wa_media_cache_repository.h"
#include "whatsapp/module/whatsapp_dialog_entity.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::features {
class ChatSuggestionsRepository;
class DraftsRepository;
class NotificationFilterRepository;
}  // namespace lumra::features

namespace lumra::whatsapp {

// The WhatsApp dialogs: one entity per chat of the account, in the order they were first seen,
// kept up to date by the client's events; a ready page after anything else loads the whole chat
// list again. Keeps each chat's mute in step with the app's mute setting of its dialog. GUI
// thread only.
class WaDialogsRepository final : public core::DialogsRepository<core::UnifiedDialogEntity> {
 public:
  static constexpr std::chrono::milliseconds kInsertRetryDelay{500};
  // A created chat the page still does not know after this many looks is given up.
  static constexpr int kInsertAttempts = 20;
  static constexpr int kMinSearchScore = core::kMinDialogSearchScore;

  // `services` names the client and the people directory the dialogs use; the media of the
  // chats' message lists is kept under "media" of `cacheFolder`.
  WaDialogsRepository(core::AppEventsRepository& events,
                      features::ChatSuggestionsRepository& chatSuggestions,
                      WhatsappDialogServices services, features::DraftsRepository& drafts,
                      QString cacheFolder,
                      features::NotificationFilterRepository& notificationFilter,
                      QSettings& preferences);
  ~WaDialogsRepository() override;

  // Loads every chat of the page; chats whose add fails are logged and left out.
  QCoro::Task<> sync() override;
  // Texts only, else "Unsupported message type".
  QCoro::Task<> sendMessage(std::shared_ptr<const core::SendMessageDTO> dto) override;
  QCoro::Task<> markRead(core::UnifiedObjectId dialogId) override;
  // Dialogs whose lower-cased title is like the query, best first, each with its score.
  QCoro::Task<DialogList> searchDialogs(QString query) override;
  QCoro::Task<std::shared_ptr<core::UnifiedDialogEntity>> getDialogById(
      core::UnifiedObjectId dialogId) override;
  void clearData() override;
  void dispose() override;

  std::shared_ptr<WhatsappDialogEntity> getCachedDialogById(const WhatsappWid& wid) const;
  // Waits until the page knows the chat and lists it first; "Failed to insert created
  // dialog" when it never does.
  QCoro::Task<core::UnifiedObjectId> insertCreatedDialog(WidModel wid);

  core::ValueNotifier<double>& syncChatsProgress() { return _syncChatsProgress; }
  WaMediaCacheRepository& mediaCache();

 private:
  using EntityPtr = std::shared_ptr<WhatsappDialogEntity>;

  void apply(const WhatsappEvent& event);
  void onChatRemoved(const WidModel& chatId);
  void onRevoked(const MessageModel& message);
  void onNewMessage(const MessageModel& message);
  void onLogout();
  void applyLastMessage(const WidModel& chatId, std::optional<MessageModel> message);
  std::optional<core::NewMessageData> newMessageDataOf(const MessageModel& message) const;

  // A chat not known yet is put into the map and returned, for the caller to list; a known one
  // takes the chat's last message and loads its newer messages.
  EntityPtr addToMap(const ChatModel& chat);
  QCoro::Task<> refresh(ChatModel chat);
  QCoro::Task<> syncChats();
  EntityPtr makeDialog(const ChatModel& chat);
  void linkMute(const EntityPtr& dialog);
  QCoro::Task<> applyAppMute(WidModel chatId, core::DialogNotificationSettings settings);
  QCoro::Task<> takeLastMessageOf(WidModel chatId);
  void disposeAll();

  core::AppEventsRepository& _events;
  features::ChatSuggestionsRepository& _chatSuggestions;
  WhatsappDialogServices _services;
  features::DraftsRepository& _drafts;
  QString _cacheFolder;
  features::NotificationFilterRepository& _notificationFilter;
  QSettings& _preferences;

  // Keyed by the serialized id; the published list keeps the order of first sight.
  std::unordered_map<QString, EntityPtr> _dialogsById;
  std::unordered_map<QString, core::Subscription> _muteLinks;
  core::ValueNotifier<double> _syncChatsProgress{0.0};
  std::optional<WhatsappEvent> _lastEvent;
  core::Subscription _eventSubscription;
  std::unique_ptr<WaMediaCacheRepository> _mediaCache;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
