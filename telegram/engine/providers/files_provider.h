#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "telegram/engine/files/url_download.h"
#include "telegram/engine/providers/tdlib_data_updates_provider.h"

class QNetworkAccessManager;

namespace lumra::platform {
class VideoThumbnails;
}

namespace lumra::telegram {

class CancelToken;

// The account's files: downloads TDLib files for the views, streams every change of a file
// (updateFile), and generates the files TDLib asks the application for: a "#url#" download
// or a video's thumbnail. Generation runs whether anyone listens or not.
class FilesProvider : public TdlibDataUpdatesProvider<TdObject> {
 public:
  static constexpr std::chrono::seconds kDownloadTimeout{3600};
  static constexpr int kThumbnailSide = 200;
  static constexpr int kThumbnailQuality = 30;

  // `thumbnails` and `network` must outlive the provider.
  FilesProvider(platform::VideoThumbnails& thumbnails, QNetworkAccessManager& network,
                UrlDownloadLimits limits = {});
  ~FilesProvider() override;

  QCoro::Task<> attach(TdlibToolbox toolbox) override;
  QCoro::Task<> detach() override;

  // Downloads the file whole and yields its TDLib `file`; throws TdlibCoreException (source
  // "FilesProvider") on TDLib's error, or when anything else or nothing answers.
  QCoro::Task<nlohmann::json> download(std::int64_t fileId, int priority);

 protected:
  void updatesListener(const TdObject& object) override;

 private:
  // A TDLib error for finishFileGeneration: nothing means success.
  struct GenerationError {
    int code = 0;
    QString message;
  };
  using GenerationResult = std::optional<GenerationError>;

  void generationListener(const TdObject& update);
  // No generation outlives the account's link to TDLib: nothing could take its report.
  void stopGenerations();
  QCoro::Task<> generateFile(TdObject update);
  QCoro::Task<GenerationResult> downloadFile(QString address, QString destination,
                                             std::shared_ptr<CancelToken> token);
  QCoro::Task<GenerationResult> generateVideoThumbnail(QString videoPath, QString destination);

  platform::VideoThumbnails& _thumbnails;
  QNetworkAccessManager& _network;
  UrlDownloadLimits _limits;
  std::unordered_map<std::int64_t, std::shared_ptr<CancelToken>> _cancelTokens;
  core::Subscription _generations;
};

// The HTTP client every account's files provider shares, made on first use. GUI thread.
QNetworkAccessManager& sharedHttpClient();

}  // namespace lumra::telegram
