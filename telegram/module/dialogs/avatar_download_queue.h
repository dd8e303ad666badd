#pragma once

#include <QCoroTask>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "core/completer.h"

namespace lumra::telegram {

// Telegram chat photos, downloaded one at a time in the order asked for, however many rows ask
// at once. A failed job is tried again at most kRetries times, then yields no file. The jobs
// still waiting when the queue goes yield no file. GUI thread only.
class AvatarDownloadQueue {
 public:
  static constexpr int kRetries = 2;
  // Yields the downloaded file's local path; throws when the download fails.
  using Job = std::function<QCoro::Task<QString>()>;

  AvatarDownloadQueue() = default;
  ~AvatarDownloadQueue();
  AvatarDownloadQueue(const AvatarDownloadQueue&) = delete;
  AvatarDownloadQueue& operator=(const AvatarDownloadQueue&) = delete;

  // Waits for the job's turn and its result.
  QCoro::Task<std::optional<QString>> download(Job job);

 private:
  struct Entry {
    Job job;
    core::Completer<std::optional<QString>> result;
  };

  QCoro::Task<> run();

  std::deque<Entry> _waiting;
  bool _running = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
