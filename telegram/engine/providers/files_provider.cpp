/*
 * Downloads TDLib files on request, streams file changes, and produces the files that TDLib wants
 * the application to generate. A generation starts with updateFileGenerationStart, runs as a
 * detached coroutine that downloads an address or renders a thumbnail, and ends with
 * finishFileGeneration. The map of cancel tokens, keyed by generation id, links the running
 * coroutines to stop updates, detach and destruction. A cancelled generation ends without a
 * report. After each wait for its work, a generation must check that the provider still exists
 * before it uses any member.
 */
#include "telegram/engine/providers/files_provider.h"

#include <QFileInfo>
#include <QNetworkAccessManager>

#include "core/fire_and_forget.h"
#include "platform/video_thumbnails/video_thumbnails.h"
#include "telegram/engine/files/cancel_token.h"
#include "telegram/engine/l.h"
#include "telegram/engine/providers/tdlib_request_wrappers.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {
using nlohmann::json;
constexpr char kName[] = "FilesProvider";

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

QString stringField(const json& object, const char* name) {
  return q(object.value(name, std::string()));
}
}  // namespace

FilesProvider::FilesProvider(platform::VideoThumbnails& thumbnails, QNetworkAccessManager& network,
                             UrlDownloadLimits limits)
    : TdlibDataUpdatesProvider(kName),
      _thumbnails(thumbnails),
      _network(network),
      _limits(limits) {}

FilesProvider::~FilesProvider() {
  // Coroutines still suspended keep their own share of the token, so they see the cancellation
  // even though the map goes away with the provider.
  stopGenerations();
}

QCoro::Task<> FilesProvider::attach(TdlibToolbox toolbox) {
  co_await TdlibDataUpdatesProvider::attach(toolbox);
  // This subscription is separate from the one behind updatesListener, so start and stop updates
  // arrive without depending on the file stream.
  _generations =
      followUpdates(toolbox, [this](const TdObject& update) { generationListener(update); });
}

QCoro::Task<> FilesProvider::detach() {
  // New starts are cut off first. Were the running generations stopped before that, one that began
  // in between would miss its cancellation.
  _generations.cancel();
  stopGenerations();
  co_await TdlibDataUpdatesProvider::detach();
}

QCoro::Task<json> FilesProvider::download(std::int64_t fileId, int priority) {
  // With `synchronous` set, TDLib answers only when the download has ended, hence the long
  // kDownloadTimeout of 3600 seconds. A `limit` of 0 means no limit, so offset 0 and limit 0 cover
  // the whole file.
  json request = {{"@type", "downloadFile"},
                  {"file_id", fileId},
                  {"priority", priority},
                  {"offset", 0},
                  {"limit", 0},
                  {"synchronous", true}};
  return tdlibGet(box(), "file", std::move(request),
                  {kName, QStringLiteral("file %1").arg(fileId), "td.File"}, kDownloadTimeout);
}

void FilesProvider::updatesListener(const TdObject& object) {
  if (td::typeOf(*object) == "updateFile") update(partOf(object, td::objectField(*object, "file")));
}

void FilesProvider::generationListener(const TdObject& update) {
  const auto type = td::typeOf(*update);
  if (type == "updateFileGenerationStart") {
    // The listener must return at once, so the generation runs on its own. It takes the update by
    // value, which keeps the object alive in the coroutine across its waits.
    core::fireAndForget(generateFile(update), "FilesProvider file generation");
  } else if (type == "updateFileGenerationStop") {
    auto found = _cancelTokens.find(td::int64Field(*update, "generation_id"));
    // A stop may name a generation that has already finished or was never filed because its
    // conversion is unknown; it is then ignored. The entry stays in the map until generateFile
    // erases it.
    if (found != _cancelTokens.end()) found->second->cancel();
  }
}

void FilesProvider::stopGenerations() {
  // The map is emptied before any token is cancelled, so whatever a cancellation sets off cannot
  // change the map being walked here.
  const auto running = std::exchange(_cancelTokens, {});
  for (const auto& [id, token] : running) token->cancel();
}

QCoro::Task<> FilesProvider::generateFile(TdObject update) {
  const std::int64_t id = td::int64Field(*update, "generation_id");
  const QString conversion = stringField(*update, "conversion");
  const QString source = stringField(*update, "original_path");
  const QString destination = stringField(*update, "destination_path");
  // Taken before the first wait, because afterwards `this` may be gone and could not be asked.
  auto alive = lifetime();
  auto token = std::make_shared<CancelToken>();
  GenerationResult result;
  if (conversion == "#url#") {
    // Filed before the work starts, so that a stop arriving during the download finds the token.
    _cancelTokens[id] = token;
    auto downloading = downloadFile(source, destination, token);
    result = co_await std::move(downloading);
  } else if (conversion == "video_thumbnail") {
    _cancelTokens[id] = token;
    // The renderer is not given the token: a stop lets the rendering run on and only withholds its
    // report.
    auto rendering = generateVideoThumbnail(source, destination);
    result = co_await std::move(rendering);
  } else {
    // TDLib keeps waiting for this one: nothing is reported.
    L::e(QStringLiteral("%1 Unknown conversion %2!").arg(kName, conversion));
    co_return;
  }
  // This must come before any use of a member, as the provider may have been destroyed during the
  // wait.
  if (alive.expired()) co_return;
  _cancelTokens.erase(id);
  // A stopped generation is TDLib's own decision: it wants no report.
  if (token->cancelled() || !box()) co_return;
  // A null error tells TDLib that the file is ready at the destination path.
  json error = nullptr;
  if (result) {
    error = {
        {"@type", "error"}, {"code", result->code}, {"message", result->message.toStdString()}};
  }
  // The id goes back as a string, the form TDLib's JSON uses for int64 values.
  json request = {{"@type", "finishFileGeneration"},
                  {"generation_id", std::to_string(id)},
                  {"error", std::move(error)}};
  auto finishing = box()->invoke(std::move(request));
  co_await std::move(finishing);
}

QCoro::Task<FilesProvider::GenerationResult> FilesProvider::downloadFile(
    QString address, QString destination, std::shared_ptr<CancelToken> token) {
  const QString failed = QStringLiteral("%1 Failed to download %2:").arg(kName, address);
  try {
    auto downloading = downloadUrl(_network, QUrl(address), destination, _limits, token);
    const HttpStatus status = co_await std::move(downloading);
    // Only 200 counts as success. A 404 with the message "Not Found" is passed to TDLib as it is,
    // while code 0 with no message becomes 500 "Internal Server Error".
    if (status.code == 200) co_return std::nullopt;
    L::e(QStringLiteral("%1 %2 %3").arg(failed).arg(status.code).arg(status.message).trimmed());
    co_return GenerationError{
        status.code != 0 ? status.code : 500,
        status.message.isEmpty() ? QStringLiteral("Internal Server Error") : status.message};
  } catch (const std::exception& error) {
    L::e(failed, std::current_exception());
    co_return GenerationError{500, QString::fromUtf8(error.what())};
  }
}

QCoro::Task<FilesProvider::GenerationResult> FilesProvider::generateVideoThumbnail(
    QString videoPath, QString destination) {
  // Checked ahead of the renderer so that a missing video is reported as 404, apart from the 500
  // of a failed rendering.
  if (!QFileInfo::exists(videoPath)) co_return GenerationError{404, "File not found"};
  try {
    auto rendering = _thumbnails.generate({.videoPath = videoPath,
                                           .destinationPath = destination,
                                           .width = kThumbnailSide,
                                           .height = kThumbnailSide,
                                           .format = "jpeg",
                                           .quality = kThumbnailQuality});
    const bool written = co_await std::move(rendering);
    if (written) co_return std::nullopt;
    co_return GenerationError{500, "Failed to generate thumbnail"};
  } catch (const std::exception& error) {
    L::e(QStringLiteral("%1 Failed to generate thumbnail for %2: %3")
             .arg(kName, videoPath, QString::fromUtf8(error.what())),
         std::current_exception());
    co_return GenerationError{500, QString::fromUtf8(error.what())};
  }
}

QNetworkAccessManager& sharedHttpClient() {
  // Left for the process to end: destroyed at exit, it would outlive the application object.
  static auto* client = new QNetworkAccessManager;
  return *client;
}

}  // namespace lumra::telegram
