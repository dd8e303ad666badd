#include "telegram/module/dialogs/telegram_dialog_entity.h"

#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "features/notifications/notification_filter_repository.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/text/message_sender_utils.h"
#include "telegram/engine/text/td_text.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/dialogs/telegram_dialog_preview.h"
#include "telegram/module/dialogs/telegram_mute.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

// TDLib has no chat type beyond these four; the inbox has no "no type", so an unknown one reads
// as a person's chat.
core::DialogType dialogTypeOf(const json& chatType) {
  const auto type = td::typeOf(chatType);
  if (type == "chatTypeSupergroup")
    return chatType.value("is_channel", false) ? core::DialogType::channel
                                               : core::DialogType::group;
  if (type == "chatTypeBasicGroup") return core::DialogType::group;
  return core::DialogType::user;
}

bool isGroupChat(const json& chat) {
  const auto type = td::typeOf(td::objectField(chat, "type"));
  return type == "chatTypeBasicGroup" || type == "chatTypeSupergroup";
}

core::DialogFields fieldsOf(const json& chat, const json& lastMessage) {
  core::DialogFields fields{
      .messengerId = core::MessengerId::telegram,
      .id = core::TelegramObjectId(td::idOf(chat)),
      .dialogType = dialogTypeOf(td::objectField(chat, "type")),
      .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(td::textAt(chat, {"title"}),
                                                                      isGroupChat(chat)),
      .unreadCount = chat.value("unread_count", 0)};
  if (lastMessage.is_object()) {
    fields.lastMessagePreview = TelegramDialogPreview::plainLastMessage(lastMessage);
    fields.date = fields.lastMessagePreview->date();
  }
  return fields;
}

}  // namespace

TelegramDialogEntity::TelegramDialogEntity(core::AppEventsRepository& events,
                                           AccountSources sources, json chat,
                                           ChatInfoHolder& chatInfo, json lastMessage,
                                           features::NotificationFilterRepository& muteStore,
                                           NotificationSettingsHolder& appMute)
    : UnifiedDialogEntity(fieldsOf(chat, lastMessage), appMute),
      _events(events),
      _sources(std::move(sources)),
      _chat(std::move(chat)),
      _chatId(td::idOf(_chat)),
      _chatInfo(chatInfo),
      _muteStore(muteStore) {
  _chatInfoSubscription = _chatInfo.listen([this](const auto& info) { onChatInfo(info); });
  _appMuteSubscription = appMute.listen([this](const auto& settings) { onAppMute(settings); });
  _chatUpdates = _sources.providers().chats.filter(
      _chatId, {"updateChatNotificationSettings", "updateChatReadInbox", "updateChatTitle"},
      [this](const ChatUpdate& item) { onChatUpdate(item); });
}

TelegramDialogEntity::~TelegramDialogEntity() = default;

bool TelegramDialogEntity::isGroup() const { return isGroupChat(_chat); }

QCoro::Task<> TelegramDialogEntity::loadAdditionalData(QPointer<QObject> view,
                                                       core::DialogRecords& records) {
  const auto self = shared_from_this();
  co_await UnifiedDialogEntity::loadAdditionalData(view, records);
  if (isDisposed()) co_return;
  onChatInfo(_chatInfo.value());
  onTelegramSettings(td::objectField(_chat, "notification_settings"));
}

void TelegramDialogEntity::onChatInfo(const std::optional<BriefChatInfo>& info) {
  if (!info) return;
  if (const json* draft = info->draftMessage())
    setNativeDraft(TelegramDialogPreview::draft(_sources, *draft));
  else
    setNativeDraft(std::nullopt);
  setDate(TdlibDate::asDate(td::dateOf(info->lastMessage())));
  afterNextFrame([](UnifiedDialogEntity& self) { self.notifyListeners(); });
  core::fireAndForget(refreshLastMessage(info->lastMessage()), "TelegramDialogEntity preview");
}

QCoro::Task<> TelegramDialogEntity::refreshLastMessage(json message) {
  const auto weak = weak_from_this();
  const quint64 generation = ++_previewGeneration;
  auto building = TelegramDialogPreview::lastMessage(_sources, _chat, std::move(message));
  auto preview = co_await std::move(building);
  const auto self = weak.lock();
  if (!self || isDisposed() || generation != _previewGeneration) co_return;
  setLastMessagePreview(std::move(preview));
  afterNextFrame([](UnifiedDialogEntity& entity) { entity.notifyListeners(); });
}

void TelegramDialogEntity::onChatUpdate(const ChatUpdate& item) {
  const json& update = *item.update;
  const auto type = td::typeOf(update);
  if (type == "updateChatReadInbox") {
    updateUnreadCount(update.value("unread_count", 0));
    _events.sendEvent(core::UpdatedUnreadCount{});
  } else if (type == "updateChatTitle") {
    _chat["title"] = update.value("title", std::string());
    // A title bound to the app's records stays theirs.
    if (std::dynamic_pointer_cast<core::DefaultDialogPrimaryInfo>(primaryInfo()))
      updatePrimaryInfo(std::make_shared<core::DefaultDialogPrimaryInfo>(
          td::textAt(update, {"title"}), isGroup()));
    else
      notifyListeners();
  } else if (type == "updateChatNotificationSettings") {
    onTelegramSettings(td::objectField(update, "notification_settings"));
  }
}

void TelegramDialogEntity::onTelegramSettings(const json& settings) {
  if (!settings.is_object()) return;
  _telegramSettings = settings;
  _muteStore.updateNotificationSettingsByNative(TelegramMute::appSettings(
      id(), settings.value("mute_for", 0), QDateTime::currentDateTime()));
}

void TelegramDialogEntity::onAppMute(const std::optional<core::DialogNotificationSettings>& settings) {
  if (!std::exchange(_appSettingSeen, true)) return;
  if (!settings || !_telegramSettings) return;
  const int muteFor = TelegramMute::muteFor(*settings, QDateTime::currentDateTime());
  if (TelegramMute::isEcho(muteFor, _telegramSettings->value("mute_for", 0))) return;
  try {
    core::fireAndForget(
        _sources.providers().chats.setNotificationSettings(_chatId, *_telegramSettings, muteFor),
        "TelegramDialogEntity mute");
  } catch (...) {
    // No account runs: the mute stays the app's until Telegram reports its own.
  }
}

void TelegramDialogEntity::dispose() {
  _chatInfoSubscription.cancel();
  _appMuteSubscription.cancel();
  _chatUpdates.cancel();
  UnifiedDialogEntity::dispose();
}

}  // namespace lumra::telegram
