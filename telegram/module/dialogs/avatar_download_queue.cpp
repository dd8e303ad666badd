#include "telegram/module/dialogs/avatar_download_queue.h"

#include "core/fire_and_forget.h"
#include "telegram/engine/l.h"

namespace lumra::telegram {

AvatarDownloadQueue::~AvatarDownloadQueue() {
  for (auto& entry : _waiting) entry.result.complete(std::nullopt);
}

QCoro::Task<std::optional<QString>> AvatarDownloadQueue::download(Job job) {
  core::Completer<std::optional<QString>> result;
  _waiting.push_back({std::move(job), result});
  if (!std::exchange(_running, true)) core::fireAndForget(run(), "AvatarDownloadQueue");
  auto arrival = result.wait();
  co_return co_await arrival;
}

QCoro::Task<> AvatarDownloadQueue::run() {
  const std::weak_ptr<const bool> alive = _alive;
  while (!_waiting.empty()) {
    Entry entry = std::move(_waiting.front());
    _waiting.pop_front();
    std::optional<QString> path;
    for (int attempt = 0; attempt <= kRetries && !path; ++attempt) {
      try {
        auto downloading = entry.job();
        path = co_await std::move(downloading);
      } catch (const std::exception& error) {
        L::w(QStringLiteral("AvatarDownloadQueue Download failed: ") +
             QString::fromUtf8(error.what()));
      }
      if (alive.expired()) break;
    }
    entry.result.complete(std::move(path));
    if (alive.expired()) co_return;
  }
  _running = false;
}

}  // namespace lumra::telegram
