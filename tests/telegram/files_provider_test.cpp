/*
 * Runs a FilesProvider against an in-memory account and local HTTP servers, covering file
 * generation, downloads and file updates. A test delivers an updateFileGenerationStart, the
 * provider downloads or renders into the destination path, and the outcome is read back from the
 * finishFileGeneration request the account recorded. The work is asynchronous, so results are
 * waited for, while the absence of a result is checked after pumping events for a short while.
 * Canned answers have to be set before the call that asks for them.
 */
#include "telegram/engine/providers/files_provider.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "testing/in_memory_account/in_memory_account.h"
#include "testing/loopback_server/loopback_server.h"
#include "support/media_clips.h"
#include "telegram/engine/media/file_downloader.h"
#include "platform/video_thumbnails/multimedia_video_thumbnails.h"
#include "raw_http_server.h"
#include "support/test_support.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

// The id travels as a string, the form finishOf() compares against. For "#url#" the original path
// holds the address to download, for "video_thumbnail" the path of the video.
json generationStart(std::int64_t id, const QString& conversion, const QString& source,
                     const QString& destination) {
  return {{"@type", "updateFileGenerationStart"},
          {"generation_id", std::to_string(id)},
          {"original_path", source.toStdString()},
          {"destination_path", destination.toStdString()},
          {"conversion", conversion.toStdString()}};
}

json generationStop(std::int64_t id) {
  return {{"@type", "updateFileGenerationStop"}, {"generation_id", std::to_string(id)}};
}

json error(int code, const std::string& message) {
  return {{"@type", "error"}, {"code", code}, {"message", message}};
}

// A file that cannot be opened reads as empty, so a comparison with non-empty bytes also proves
// that the file exists.
QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FilesProviderTest : public ::testing::Test {
 protected:
  FilesProviderTest() : provider(thumbnails, network, kShortLimits) {}
  void SetUp() override {
    // Set before attaching, so that a finish request gets an "ok" answer from the start.
    account.answer("finishFileGeneration", {{"@type", "ok"}});
    await(provider.attach(account.toolbox()));
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // The finishFileGeneration sent for generation `id`, once it is.
  json finishOf(std::int64_t id) {
    // The scan does not stop at the first match, so the latest finish for the id wins. Ids must
    // therefore not be reused within a test: an old finish would satisfy the wait at once.
    const json* found = nullptr;
    waitUntil([&] {
      for (const auto& request : account.sent()) {
        if (request["@type"] == "finishFileGeneration" &&
            request["generation_id"] == std::to_string(id))
          found = &request;
      }
      return found != nullptr;
    });
    return *found;
  }
  // Starts generation `id` and yields the error it reports (null for success).
  json generate(std::int64_t id, const QString& conversion, const QString& source,
                const QString& destination) {
    account.deliver(generationStart(id, conversion, source, destination));
    // Indexing a JSON object with a missing key yields null, which is why a finish without an
    // "error" field compares equal to nullptr in the tests.
    return finishOf(id)["error"];
  }
  bool finishSent() const {
    for (const auto& request : account.sent()) {
      if (request["@type"] == "finishFileGeneration") return true;
    }
    return false;
  }

  // Small enough for the failure cases to run into them quickly: 300 ms shows up as "0.3 s" in the
  // expected texts, and 1000 bytes is well below the 5000-byte bodies served.
  static constexpr UrlDownloadLimits kShortLimits{300ms, 300ms, 1000};
  QTemporaryDir dir;
  InMemoryAccount account;
  platform::MultimediaVideoThumbnails thumbnails;
  QNetworkAccessManager network;
  // Declared last because its constructor takes thumbnails and network. It is also destroyed
  // first, while both of them and the account still exist.
  FilesProvider provider;
};

TEST_F(FilesProviderTest, UrlDownloadWritesTheBodyAndReportsSuccess) {
  testing::LoopbackServer server;
  server.serve("/photo.jpg", "picture bytes");
  server.start();
  EXPECT_EQ(generate(1, "#url#", server.url("/photo.jpg").toString(), path("photo.jpg")), nullptr);
  EXPECT_EQ(contentsOf(path("photo.jpg")), "picture bytes");
  // Nobody listens to the provider's updates: generation runs all the same.
  EXPECT_TRUE(provider.hasNoListeners());
}

// Every way a download can fail ends the generation with TDLib told why.
TEST_F(FilesProviderTest, UrlDownloadFailuresAreReportedToTdlib) {
  testing::LoopbackServer server;
  server.serve("/big", std::string(5000, 'x'));
  // With no Content-Length the excess can't be known up front; it shows only once more than 1000
  // bytes have come in.
  server.serve("/endless", std::string(5000, 'x'), /*announceLength=*/false);
  server.start();
  // The status line has no reason phrase, so the code 404 is kept while the message falls back to
  // "Internal Server Error".
  testing::RawHttpServer noReason("HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n");
  // Sends nothing, so the wait for an answer runs out rather than the wait for data.
  testing::RawHttpServer silent("");
  // Promises 100 bytes and delivers 11, which leaves the download waiting in the middle of the
  // body.
  testing::RawHttpServer stalling("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst bytes");
  // Headers alone count as an answer, so this case expects "No data" and not "No answer".
  testing::RawHttpServer headersOnly("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
  struct Case {
    QUrl url;
    json error;
  };
  const Case cases[] = {
      {server.url("/missing"), error(404, "Not Found")},
      {noReason.url(), error(404, "Internal Server Error")},
      {QUrl::fromLocalFile(path("local.jpg")),
       error(500, "Only http and https addresses can be downloaded")},
      {silent.url(), error(500, "No answer within 0.3 s")},
      {stalling.url(), error(500, "No data for 0.3 s")},
      {headersOnly.url(), error(500, "No data for 0.3 s")},
      {server.url("/big"), error(500, "Larger than 1000 bytes")},
      {server.url("/endless"), error(500, "Larger than 1000 bytes")},
  };
  std::int64_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.toString().toStdString());
    // Each case gets a new id, 11 to 18, which doubles as its file name. Neither an earlier finish
    // nor an earlier file can then pass for the result of this one.
    const QString destination = path(QString::number(++id));
    EXPECT_EQ(generate(id, "#url#", c.url.toString(), destination), c.error);
    // Holds for the stalled and oversized bodies too: a failed download leaves no partial file
    // behind.
    EXPECT_FALSE(QFile::exists(destination));
  }
}

// A "#url#" generation whose server stalls after its first bytes, under the default limits:
// only a stop ends it soon.
struct StalledDownload {
  static constexpr std::int64_t kId = 3;
  StalledDownload(platform::VideoThumbnails& thumbnails, QNetworkAccessManager& network,
                  const QString& destination)
      : provider(thumbnails, network) {
    await(provider.attach(account.toolbox()));
    account.deliver(generationStart(kId, "#url#", server.url().toString(), destination));
    // Returns once the server has answered, so a stop or detach that follows meets a download
    // already under way.
    waitUntil([&] { return server.answered() == 1; });
  }
  QString stoppedLine() const {
    return "FilesProvider Failed to download " + server.url().toString() + ": Download stopped";
  }
  // The server comes before the provider in the member order, so the provider and its download are
  // destroyed while the server still exists.
  testing::RawHttpServer server{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst bytes"};
  InMemoryAccount account;
  FilesProvider provider;
};

TEST_F(FilesProviderTest, StopDuringUrlDownloadAbortsItAndReportsNothing) {
  testing::EngineLogCapture log;
  StalledDownload stalled(thumbnails, network, path("stopped"));
  stalled.account.deliver(generationStop(StalledDownload::kId));
  // The log line marks the end of the download, the one visible sign of it since no request is
  // sent.
  waitUntil([&] { return log.lines().contains(stalled.stoppedLine()); });
  // Gives a wrongly sent finishFileGeneration time to turn up before its absence is checked.
  testing::pumpEvents(50ms);
  EXPECT_TRUE(stalled.account.sent().empty());
  EXPECT_FALSE(QFile::exists(path("stopped")));
  // A stop for a generation that is over changes nothing.
  stalled.account.deliver(generationStop(StalledDownload::kId));
  testing::pumpEvents(10ms);
  EXPECT_TRUE(stalled.account.sent().empty());
}

TEST_F(FilesProviderTest, DetachStopsRunningDownloads) {
  testing::EngineLogCapture log;
  StalledDownload stalled(thumbnails, network, path("detached"));
  // Detaching has to end the download by itself; no stop update is delivered here, yet the same
  // log line is expected.
  await(stalled.provider.detach());
  waitUntil([&] { return log.lines().contains(stalled.stoppedLine()); });
  EXPECT_TRUE(stalled.account.sent().empty());
  EXPECT_FALSE(QFile::exists(path("detached")));
}

TEST_F(FilesProviderTest, VideoThumbnailsAreRenderedOrTheFailureReported) {
  testing::writeAviClip(path("clip.avi"), {320, 240}, 10, 10);
  // This file exists but can't be decoded, which separates the 500 failure from the 404 for a path
  // that doesn't exist.
  QFile garbage(path("broken.mp4"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a video at all");
  garbage.close();

  EXPECT_EQ(generate(1, "video_thumbnail", path("nowhere.mp4"), path("1.jpg")),
            error(404, "File not found"));
  EXPECT_EQ(generate(2, "video_thumbnail", path("broken.mp4"), path("2.jpg")),
            error(500, "Failed to generate thumbnail"));
  EXPECT_EQ(generate(3, "video_thumbnail", path("clip.avi"), path("3.jpg")), nullptr);
  const QImage thumbnail(path("3.jpg"), "JPEG");
  // The 320x240 frame is scaled by 200/320 = 0.625 and keeps its proportions, so its height
  // becomes 240 * 0.625 = 150.
  EXPECT_EQ(thumbnail.size(), QSize(200, 150));
}

TEST_F(FilesProviderTest, UnknownConversionLogsOnceAndLeavesTdlibWaiting) {
  testing::EngineLogCapture log;
  // Delivered directly and not through generate(), which would wait for a finish request that is
  // not expected.
  account.deliver(generationStart(4, "#weird#", "/a", path("4")));
  waitUntil([&] { return !log.lines().isEmpty(); });
  // Leaves room for a second log line, which the exact comparison below would catch.
  testing::pumpEvents(10ms);
  EXPECT_EQ(log.lines(), QStringList{"FilesProvider Unknown conversion #weird#!"});
  EXPECT_FALSE(finishSent());
}

TEST_F(FilesProviderTest, DownloadYieldsTheFileOrFailsWithTheProvidersTexts) {
  testing::EngineLogCapture log;
  const json file = {{"@type", "file"}, {"id", 7}, {"size", 10}};
  account.answer("downloadFile", file);
  EXPECT_EQ(await(provider.download(7, 5)), file);
  // The whole request is compared, so a changed default or an additional field fails here as well.
  EXPECT_EQ(account.sent().back(), (json{{"@type", "downloadFile"},
                                         {"file_id", 7},
                                         {"priority", 5},
                                         {"offset", 0},
                                         {"limit", 0},
                                         {"synchronous", true}}));

  account.answer("downloadFile", error(400, "FILE_ID_INVALID"));
  try {
    await(provider.download(7, 3));
    ADD_FAILURE() << "no failure";
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.source(), "FilesProvider");
    EXPECT_EQ(e.code(), 400);
  }
  EXPECT_TRUE(log.lines().contains("FilesProvider Failed to get file 7 [400]: FILE_ID_INVALID"));

  // Never attached, so there is no account to answer and download() ends up with null in place of
  // a file.
  FilesProvider detached(thumbnails, network);
  try {
    await(detached.download(8, 1));
    ADD_FAILURE() << "no failure";
  } catch (const TdlibCoreException& e) {
    EXPECT_EQ(e.message(), "Got Null instead of td.File");
  }
  EXPECT_TRUE(log.lines().contains("FilesProvider Failed to get file 8: got Null"));
}

TEST_F(FilesProviderTest, DownloaderYieldsTheLocalPathOfACompleteFileOnly) {
  TdlibFileDownloader files(provider);
  // Replaces the previous canned answer, so one test can go through several outcomes of the same
  // request.
  const auto answer = [&](bool complete, const char* path) {
    account.answer("downloadFile",
                   {{"@type", "file"},
                    {"id", 7},
                    {"local", {{"path", path}, {"is_downloading_completed", complete}}}});
  };
  answer(true, "/files/photo.jpg");
  EXPECT_EQ(await(files.download(7, 3)), "/files/photo.jpg");
  EXPECT_EQ(account.sent().back()["priority"], 3);
  // TDLib answers a download it cut short with the file as it stands.
  answer(false, "");
  EXPECT_THROW(await(files.download(7, 3)), TdlibCoreException);
  account.answer("downloadFile", error(400, "FILE_ID_INVALID"));
  EXPECT_THROW(await(files.download(7, 3)), TdlibCoreException);
}

TEST_F(FilesProviderTest, FileChangesReachListenersOnly) {
  std::vector<json> files;
  account.deliver({{"@type", "updateFile"}, {"file", {{"@type", "file"}, {"id", 1}}}});
  // Lets the update for file 1 pass before anyone listens. Without this it could still be pending
  // at listen() and reach the new listener.
  testing::pumpEvents(10ms);
  auto sub = provider.listen([&](const TdObject& file) { files.push_back(*file); });
  account.deliver({{"@type", "updateFile"}, {"file", {{"@type", "file"}, {"id", 2}}}});
  waitUntil([&] { return !files.empty(); });
  // Exactly one entry: file 1 is not replayed to a listener that came late.
  EXPECT_EQ(files, (std::vector<json>{{{"@type", "file"}, {"id", 2}}}));
}

}  // namespace
}  // namespace lumra::telegram
