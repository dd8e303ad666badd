#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/clock.h"
#include "telegram/module/message/content/message_content_services.h"

namespace lumra::telegram {

// The file a content view shows, downloaded whole through the current account. A retrying
// download logs "<view> <error>" at info level on failure and starts again 2 s later, as long
// as it lives, without limit; any other leaves its failure to the uncaught-error handler. A
// result that arrives after the download went, or after a newer start, changes nothing.
// GUI thread only.
class ContentDownload final : public QObject {
 public:
  static constexpr std::chrono::milliseconds kRetryDelay{2000};
  enum class OnFailure { retry, report };

  ContentDownload(MessageContentServices services, QString viewName, OnFailure onFailure,
                  std::function<void(const QString& path)> done, QObject* parent);
  ~ContentDownload() override;

  // Starts on `fileId`, dropping whatever download or retry is under way.
  void start(std::int64_t fileId);
  bool isRetryPending() const { return bool(_retry); }

 private:
  QCoro::Task<> run(std::int64_t fileId, quint64 generation);
  void failed(std::int64_t fileId, std::exception_ptr error);

  MessageContentServices _services;
  QString _viewName;
  OnFailure _onFailure;
  std::function<void(const QString&)> _done;
  std::unique_ptr<core::PeriodicTimer> _retry;
  quint64 _generation = 0;
};

}  // namespace lumra::telegram
