#include "telegram/module/dialogs/telegram_dialog_avatar_notifier.h"

#include "core/fire_and_forget.h"
#include "telegram/engine/accounts/tdlib_providers_combine.h"
#include "telegram/engine/l.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/media/photo_sizes.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

namespace {

using nlohmann::json;

constexpr int kPersonalPriority = 1;
constexpr int kOtherPriority = 2;

// The small file of a chatPhotoInfo; none without a photo.
std::optional<std::int64_t> smallFileOf(const json& photoInfo) {
  const json& small = td::objectAt(photoInfo, {"small"});
  if (!small.is_object()) return std::nullopt;
  return td::idOf(small);
}

// The smallest size of a full info's chatPhoto; none without a photo.
std::optional<std::int64_t> smallestFileOf(const json& fullInfo) {
  const auto size = SmallestPhotoSize::smallest(td::objectAt(fullInfo, {"photo", "sizes"}));
  if (!size) return std::nullopt;
  const json& file = td::objectField(*size, "photo");
  if (!file.is_object()) return std::nullopt;
  return td::idOf(file);
}

}  // namespace

TelegramDialogAvatarNotifier::TelegramDialogAvatarNotifier(AccountSources sources,
                                                           AvatarDownloadQueue& queue, json chat)
    : _sources(std::move(sources)), _queue(queue), _chat(std::move(chat)) {
  _photoUpdates = _sources.providers().chats.filter(
      td::idOf(_chat), {"updateChatPhoto"},
      [this](const ChatUpdate& item) { onPhotoChanged(*item.update); });
  core::fireAndForget(fetchCurrentPhoto(), "TelegramDialogAvatarNotifier");
}

void TelegramDialogAvatarNotifier::dispose() {
  _photoUpdates.cancel();
  _alive.reset();
  _value.dispose();
}

int TelegramDialogAvatarNotifier::priority() const {
  const auto type = td::typeOf(td::objectField(_chat, "type"));
  return type == "chatTypePrivate" || type == "chatTypeSecret" ? kPersonalPriority : kOtherPriority;
}

QCoro::Task<> TelegramDialogAvatarNotifier::fetchCurrentPhoto() {
  const quint64 generation = ++_generation;
  std::optional<std::int64_t> fileId = smallFileOf(td::objectField(_chat, "photo"));
  if (!fileId) {
    const std::weak_ptr<const bool> alive = _alive;
    auto asking = fullInfoPhotoFileId();
    fileId = co_await std::move(asking);
    if (alive.expired()) co_return;
  }
  auto showing = show(fileId, generation);
  co_await std::move(showing);
}

QCoro::Task<std::optional<std::int64_t>> TelegramDialogAvatarNotifier::fullInfoPhotoFileId() {
  const std::int64_t chatId = td::idOf(_chat);
  const json type = td::objectField(_chat, "type");
  const auto kind = td::typeOf(type);
  try {
    auto& providers = _sources.providers();
    std::optional<QCoro::Task<json>> asking;
    if (kind == "chatTypeBasicGroup")
      asking = providers.basicGroupsFullInfo.getBasicGroupFullInfo(
          td::int64Field(type, "basic_group_id"));
    else if (kind == "chatTypeSupergroup")
      asking = providers.supergroupsFullInfo.getSupergroupFullInfo(
          td::int64Field(type, "supergroup_id"));
    else if (kind == "chatTypePrivate" || kind == "chatTypeSecret")
      asking = providers.usersFullInfo.getUserFullInfo(td::int64Field(type, "user_id"));
    if (!asking) co_return std::nullopt;
    const json fullInfo = co_await std::move(*asking);
    co_return smallestFileOf(fullInfo);
  } catch (const std::exception& error) {
    L::w(QStringLiteral("TelegramDialogAvatarNotifier No full info of chat %1: %2")
             .arg(chatId)
             .arg(QString::fromUtf8(error.what())));
  }
  co_return std::nullopt;
}

QCoro::Task<> TelegramDialogAvatarNotifier::show(std::optional<std::int64_t> fileId,
                                                 quint64 generation) {
  std::optional<QString> path;
  if (fileId) {
    const std::weak_ptr<const bool> alive = _alive;
    auto downloading = _queue.download(
        [sources = _sources, id = *fileId, priority = priority()]() -> QCoro::Task<QString> {
          return sources.files().download(id, priority);
        });
    path = co_await std::move(downloading);
    if (alive.expired()) co_return;
  }
  if (generation == _generation) _value.set(std::move(path));
}

void TelegramDialogAvatarNotifier::onPhotoChanged(const json& update) {
  _chat["photo"] = td::objectField(update, "photo");
  core::fireAndForget(show(smallFileOf(_chat["photo"]), ++_generation),
                      "TelegramDialogAvatarNotifier");
}

}  // namespace lumra::telegram
