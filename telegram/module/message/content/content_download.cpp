/*
 * Runs one download at a time as a coroutine and hands the path to a callback. Each start takes a
 * new generation number, and a run that wakes up with an older number, or after its object is
 * gone, ends silently. Failures go either to the uncaught-error handler or to a timer that calls
 * start again with the same file.
 */
#include "telegram/module/message/content/content_download.h"

#include <QPointer>

#include "core/fire_and_forget.h"
#include "core/logging/app_logger.h"
#include "core/uncaught_errors.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/media/thumbnails.h"

namespace lumra::telegram {

ContentDownload::ContentDownload(MessageContentServices services, QString viewName,
                                 OnFailure onFailure,
                                 std::function<void(const QString& path)> done, QObject* parent)
    : QObject(parent),
      _services(std::move(services)),
      _viewName(std::move(viewName)),
      _onFailure(onFailure),
      _done(std::move(done)) {}

ContentDownload::~ContentDownload() = default;

void ContentDownload::start(std::int64_t fileId) {
  // A pending retry would otherwise restart the file that this call replaces.
  _retry.reset();
  core::fireAndForget(run(fileId, ++_generation), _viewName.toStdString() + " download");
}

QCoro::Task<> ContentDownload::run(std::int64_t fileId, quint64 generation) {
  QPointer<ContentDownload> self(this);
  // Kept in the frame: the account's downloader is looked up through it while this waits.
  const auto files = _services.files;
  QString path;
  std::exception_ptr error;
  try {
    auto downloading = files().download(fileId, kFileDownloadPriority);
    path = co_await std::move(downloading);
  } catch (...) {
    // Only stored here, so that the check below covers failures as well as results.
    error = std::current_exception();
  }
  // With two starts the runs hold 1 and 2; when run 1 resumes, _generation is 2 and it stops.
  if (!self || generation != _generation) co_return;
  if (error)
    failed(fileId, error);
  else
    _done(path);
}

void ContentDownload::failed(std::int64_t fileId, std::exception_ptr error) {
  if (_onFailure == OnFailure::report) {
    core::reportUncaughtError(_viewName.toStdString(), error);
    return;
  }
  _services.logger.i(_viewName + " " + QString::fromStdString(core::describeError(error)));
  // Periodic, yet it fires once: start() drops it first, and only another failure makes a new one.
  _retry = _services.clock.startPeriodic(kRetryDelay, [this, fileId] { start(fileId); });
}

}  // namespace lumra::telegram
