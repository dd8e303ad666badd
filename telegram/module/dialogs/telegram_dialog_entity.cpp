#include "telegram/module/dialogs/telegram_dialog_entity.h"

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "features/groups/groups_repository.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/participants/participants_repository.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/message_sender_utils.h"
#include "telegram/engine/text/td_text.h"
#include "telegram/module/dialogs/telegram_dialog_preview.h"
#include "telegram/module/dialogs/telegram_dialog_primary_info.h"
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
  core::DialogFields fields{.messengerId = core::MessengerId::telegram,
                            .id = core::TelegramObjectId(td::idOf(chat)),
                            .dialogType = dialogTypeOf(td::objectField(chat, "type")),
                            .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>(
                                td::textAt(chat, {"title"}), isGroupChat(chat)),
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
                                           NotificationSettingsHolder& appMute,
                                           TelegramDialogBinding binding)
    : UnifiedDialogEntity(fieldsOf(chat, lastMessage), appMute),
      _events(events),
      _sources(std::move(sources)),
      _chat(std::move(chat)),
      _chatId(td::idOf(_chat)),
      _chatInfo(chatInfo),
      _muteStore(muteStore),
      _binding(binding) {
  _chatInfoSubscription = _chatInfo.listen([this](const auto& info) { onChatInfo(info); });
  _appMuteSubscription = appMute.listen([this](const auto& settings) { onAppMute(settings); });
  // Known from the start, the chat's mute reaches the app before any row or notification reads
  // it, and a mute the user sets before the row first shows goes to Telegram.
  onTelegramSettings(td::objectField(_chat, "notification_settings"));
  _chatUpdates = _sources.providers().chats.filter(
      _chatId, {"updateChatNotificationSettings", "updateChatReadInbox", "updateChatTitle"},
      [this](const ChatUpdate& item) { onChatUpdate(item); });
}

TelegramDialogEntity::~TelegramDialogEntity() = default;

bool TelegramDialogEntity::isGroup() const {
  return isGroupChat(_chat);
}

QCoro::Task<> TelegramDialogEntity::loadAdditionalData(QPointer<QObject> view,
                                                       core::DialogRecords& records) {
  // A disposed entity's chat info went with its account.
  if (!view || isDisposed()) co_return;
  const auto self = shared_from_this();
  onChatInfo(_chatInfo.value());
  const QString title = td::textAt(_chat, {"title"});
  if (isGroup()) {
    auto getting = _binding.groups.getGroup(id(), title);
    co_await std::move(getting);
    if (isDisposed()) co_return;
    bind(std::make_shared<TelegramGroupDialogPrimaryInfo>(
        _binding.groups.groups()[id()],
        std::make_unique<TelegramDialogAvatarNotifier>(_sources, _binding.avatars, _chat)));
    co_return;
  }
  auto lookUp = records.getParticipantIdForPersonalDialog(id());
  const std::optional<qint64> participantId = co_await std::move(lookUp);
  if (isDisposed() || !participantId) co_return;
  bind(std::make_shared<TelegramPersonalDialogPrimaryInfo>(
      _binding.people.participants()[*participantId],
      std::make_unique<TelegramDialogAvatarNotifier>(_sources, _binding.avatars, _chat), title));
}

void TelegramDialogEntity::bind(std::shared_ptr<core::DialogPrimaryInfo> info) {
  if (_boundInfo) _boundInfo->dispose();
  _boundInfo = info;
  updatePrimaryInfo(std::move(info));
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
    onTitleChanged(td::textAt(update, {"title"}));
  } else if (type == "updateChatNotificationSettings") {
    onTelegramSettings(td::objectField(update, "notification_settings"));
  }
}

void TelegramDialogEntity::onTitleChanged(const QString& title) {
  _chat["title"] = title.toStdString();
  const auto& info = primaryInfo();
  if (auto personal = std::dynamic_pointer_cast<TelegramPersonalDialogPrimaryInfo>(info)) {
    personal->updateTitle(title);
  } else if (std::dynamic_pointer_cast<TelegramGroupDialogPrimaryInfo>(info)) {
    // The record keeps the user's name and photo; its native name follows Telegram.
    core::fireAndForget(setGroupNativeName(title), "TelegramDialogEntity group name");
  } else if (std::dynamic_pointer_cast<core::DefaultDialogPrimaryInfo>(info)) {
    updatePrimaryInfo(std::make_shared<core::DefaultDialogPrimaryInfo>(title, isGroup()));
    return;
  }
  notifyListeners();
}

QCoro::Task<> TelegramDialogEntity::setGroupNativeName(QString title) {
  const auto& group = _binding.groups.groups()[id()].value();
  if (!group) co_return;
  try {
    auto setting =
        _binding.groups.setGroupNativeName(group->id, title, QDateTime::currentDateTime());
    co_await std::move(setting);
  } catch (const core::StateError& refusal) {
    L::w(QStringLiteral("TelegramDialogEntity Group name kept: ") +
         QString::fromUtf8(refusal.what()));
  }
}

void TelegramDialogEntity::onTelegramSettings(const json& settings) {
  if (!settings.is_object()) return;
  _telegramSettings = settings;
  _muteStore.updateNotificationSettingsByNative(
      TelegramMute::appSettings(id(), settings.value("mute_for", 0), QDateTime::currentDateTime()));
}

void TelegramDialogEntity::onAppMute(
    const std::optional<core::DialogNotificationSettings>& settings) {
  // Until Telegram's own setting is known there is nothing to keep in step with; after it, each
  // change that is not Telegram's echo is the user's and goes to Telegram.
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
  if (_boundInfo) _boundInfo->dispose();
  UnifiedDialogEntity::dispose();
}

}  // namespace lumra::telegram
