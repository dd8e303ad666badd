#include "core/net/file_download.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

#include "support/test_support.h"

namespace lumra::core {
namespace {

// A transfer whose network manager goes mid-way ends with an error; its wait would otherwise
// never end, and whatever awaited the download would stay suspended for good.
TEST(FileDownloadTest, ATransferEndsWhenItsNetworkManagerGoes) {
  QTcpServer silent;  // takes the request and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QTemporaryDir folder;
  auto network = std::make_unique<QNetworkAccessManager>();
  bool ended = false;
  bool failed = false;
  auto download = [](QNetworkAccessManager& network, QUrl url, QString path, bool& ended,
                     bool& failed) -> QCoro::Task<> {
    try {
      auto shares =
          downloadFile(network, std::move(url), std::move(path), {}, std::chrono::minutes(1));
      auto it = co_await shares.begin();
      while (it != shares.end()) co_await ++it;
    } catch (const DownloadError& error) {
      EXPECT_EQ(error.kind(), DownloadError::Kind::transfer);
      failed = true;
    }
    ended = true;
  };
  auto downloading = download(
      *network, QUrl(QStringLiteral("http://127.0.0.1:%1/app.dmg").arg(silent.serverPort())),
      folder.filePath("app.dmg"), ended, failed);
  testing::waitUntil([&] { return silent.hasPendingConnections(); });
  network.reset();
  testing::waitUntil([&] { return ended; });
  EXPECT_TRUE(failed);
  EXPECT_FALSE(QFile::exists(folder.filePath("app.dmg.part")));
}

}  // namespace
}  // namespace lumra::core
