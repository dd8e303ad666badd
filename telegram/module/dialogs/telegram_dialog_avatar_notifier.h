#pragma once

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/observable.h"
#include "telegram/module/dialogs/avatar_download_queue.h"
#include "telegram/module/messages/account_sources.h"

namespace lumra::telegram {

// The small Telegram photo of one chat as a local file, or none: the chat's own photo, else
// the photo of its other side's full info, downloaded through the shared queue and followed
// through the chat's photo changes. The queue must outlive it. GUI thread only.
class TelegramDialogAvatarNotifier {
 public:
  // `chat` is the TDLib chat the dialog was made with.
  TelegramDialogAvatarNotifier(AccountSources sources, AvatarDownloadQueue& queue,
                               nlohmann::json chat);
  TelegramDialogAvatarNotifier(const TelegramDialogAvatarNotifier&) = delete;
  TelegramDialogAvatarNotifier& operator=(const TelegramDialogAvatarNotifier&) = delete;

  const std::optional<QString>& value() const { return _value.value(); }
  core::Subscription listen(std::function<void(const std::optional<QString>&)> listener) {
    return _value.listen(std::move(listener));
  }
  void dispose();

 private:
  QCoro::Task<> fetchCurrentPhoto();
  QCoro::Task<std::optional<std::int64_t>> fullInfoPhotoFileId();
  // Shows the file (none: no photo) unless a newer change came meanwhile.
  QCoro::Task<> show(std::optional<std::int64_t> fileId, quint64 generation);
  void onPhotoChanged(const nlohmann::json& update);
  int priority() const;

  AccountSources _sources;
  AvatarDownloadQueue& _queue;
  nlohmann::json _chat;
  core::ValueNotifier<std::optional<QString>> _value;
  // Only the newest change shows: a photo found late never covers a later one.
  quint64 _generation = 0;
  core::Subscription _photoUpdates;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
