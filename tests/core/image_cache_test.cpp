/*
 * Checks the image cache against two local servers: one serves a PNG made in memory and keeps the
 * requested paths, the other accepts a connection and stays silent. The first shows that three
 * loads of one address cost one request, the second that a pending fetch ends with a null image
 * when its cache is destroyed.
 */
#include "core/net/image_cache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "support/test_support.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::core {
namespace {

std::string png(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

TEST(ImageCacheTest, APictureLoadsOnceAndIsTheSameEveryTimeAfter) {
  testing::LoopbackServer server;
  server.serve("/photo.png", png({12, 8}));
  server.start();
  QTemporaryDir folder;
  ImageCache cache(folder.path());
  for (int time = 1; time <= 3; ++time) {
    const QImage image = testing::await(cache.image(server.url("/photo.png")));
    EXPECT_EQ(image.size(), QSize(12, 8)) << "time " << time;
  }
  EXPECT_EQ(server.requestedPaths().size(), 1u);
}

TEST(ImageCacheTest, AFetchEndsWithNoPictureWhenItsCacheGoes) {
  QTcpServer silent;  // takes the request and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  QTemporaryDir folder;
  auto cache = std::make_unique<ImageCache>(folder.path());
  // Empty until the fetch ends, which tells a finished fetch with a null image from one still
  // waiting.
  std::optional<QImage> fetched;
  auto fetch = [](ImageCache& cache, QUrl url, std::optional<QImage>& fetched) -> QCoro::Task<> {
    fetched = co_await cache.image(std::move(url));
  };
  auto fetching = fetch(
      *cache, QUrl(QStringLiteral("http://127.0.0.1:%1/photo.png").arg(silent.serverPort())),
      fetched);
  // The cache goes only after the connection has arrived, so the fetch is really under way.
  testing::waitUntil([&] { return silent.hasPendingConnections(); });
  cache.reset();
  testing::waitUntil([&] { return fetched.has_value(); });
  EXPECT_TRUE(fetched->isNull());
}

}  // namespace
}  // namespace lumra::core
