/*
 * Runs the thumbnail functions against small pictures drawn on the spot and checks sizes and
 * single pixels of the result. The fixture writes a picture to a temporary directory and registers
 * it under file id 1. The functions under test ask RecordingFiles for ids found in the JSON they
 * are given, and the recorded requests show which file and priority they chose.
 */
#include "telegram/engine/media/thumbnails.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <map>

#include "support/test_support.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/tdlib_core_exception.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using namespace std::chrono_literals;

class RecordingFiles : public FileDownloader {
 public:
  QCoro::Task<QString> download(std::int64_t fileId, int priority) override {
    requests.emplace_back(fileId, priority);
    // Stands for a failure that is not a TDLib refusal, which callers must not turn into an empty
    // result.
    if (fileId == 666) throw std::runtime_error("disk on fire");
    const auto it = paths.find(fileId);
    if (it == paths.end()) throw TdlibCoreException("File not found", "FilesProvider", 404);
    const QString path = it->second;
    co_return path;
  }
  std::map<std::int64_t, QString> paths;
  std::vector<std::pair<std::int64_t, int>> requests;
};

class ThumbnailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A red square with a transparent top-left quarter.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Rows and columns 0 to 7 of 16 become 0 to 3 when scaled to 8 by 8, so there (1, 1) is
    // transparent and (6, 6) is red.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(picture.save(dir.filePath("shape.png")));
    files.paths[1] = dir.filePath("shape.png");
  }
  // A regular sticker carries no needs_repainting, so the flag has no effect unless customEmoji is
  // true.
  json sticker(bool customEmoji, bool needsRepainting) const {
    const json fullType = customEmoji ? json{{"@type", "stickerFullTypeCustomEmoji"},
                                             {"needs_repainting", needsRepainting}}
                                      : json{{"@type", "stickerFullTypeRegular"}};
    return {{"emoji", "⭐"}, {"full_type", fullType}, {"thumbnail", {{"file", {{"id", 1}}}}}};
  }
  QTemporaryDir dir;
  RecordingFiles files;
};

TEST_F(ThumbnailsTest, RepaintedCustomEmojiBecomesASilhouetteOthersKeepTheirColours) {
  const QColor blue(0, 0, 255);
  struct Case {
    json sticker;
    QRgb inside;
  };
  // Blue is handed over in each case, but it is expected to replace red just where a custom emoji
  // also asks for repainting.
  const Case cases[] = {
      {sticker(true, true), qRgba(0, 0, 255, 255)},
      {sticker(true, false), qRgba(255, 0, 0, 255)},
      {sticker(false, true), qRgba(255, 0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sticker.dump());
    const auto view = await(getStickerThumbnailWidget(files, c.sticker, 8.0, blue), 30s);
    ASSERT_EQ(view.image.size(), QSize(8, 8));
    EXPECT_EQ(view.image.pixel(6, 6), c.inside);
    EXPECT_EQ(qAlpha(view.image.pixel(1, 1)), 0);
  }
}

// TDLib hands stickers and custom emoji over as WEBP pictures.
TEST_F(ThumbnailsTest, WebpStickersAndCustomEmojiAreDrawn) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Needs Qt's WEBP plugin to write as well as read; quality 100 is lossless there, so the exact
  // check of red below holds.
  ASSERT_TRUE(picture.save(dir.filePath("sticker.webp"), "WEBP", 100));
  files.paths[2] = dir.filePath("sticker.webp");
  for (const bool customEmoji : {false, true}) {
    SCOPED_TRACE(customEmoji ? "custom emoji" : "sticker");
    json webp = sticker(customEmoji, false);
    webp["thumbnail"] = {{"format", {{"@type", "thumbnailFormatWebp"}}}, {"file", {{"id", 2}}}};
    const auto view = await(getStickerThumbnailWidget(files, webp, 8.0), 30s);
    ASSERT_EQ(view.image.size(), QSize(8, 8));
    EXPECT_EQ(QColor(view.image.pixel(4, 4)).red(), 255);
  }
}

TEST_F(ThumbnailsTest, ATintWithoutRecolouringOnlyFades) {
  const auto image = await(getThumbnailWidget(files, {{"file", {{"id", 1}}}}, 16.0, false,
                                              QColor(0, 0, 255, 128)),
                           30s);
  const QColor inside = QColor::fromRgba(image.pixel(12, 12));
  // Opaque red under a tint of alpha 128 comes out at about 128, with 2 for rounding; the tint's
  // blue must not show.
  EXPECT_NEAR(inside.alpha(), 128, 2);
  EXPECT_EQ(inside.red(), 255);
  EXPECT_EQ(inside.blue(), 0);
}

TEST_F(ThumbnailsTest, AStickerWithoutThumbnailIsItsEmoji) {
  const auto view = await(getStickerThumbnailWidget(files, json{{"emoji", "🐱"}}), 30s);
  EXPECT_TRUE(view.image.isNull());
  EXPECT_EQ(view.emoji, "🐱");
  EXPECT_EQ(await(getStickerThumbnailWidget(files, std::nullopt), 30s).emoji, "");
  // Neither call had a file to name, so falling back to the emoji must not start a download.
  EXPECT_TRUE(files.requests.empty());
}

TEST_F(ThumbnailsTest, MinimalPhotoSizeIsTheSmallestAt14AndNothingWithoutSizes) {
  // Both ids lead to the same picture, so the recorded request, not the image, tells that the 90
  // by 60 size was picked over 800 by 600.
  files.paths[2] = files.paths[1];
  const json photo = {{"sizes",
                       {{{"photo", {{"id", 1}}}, {"width", 800}, {"height", 600}},
                        {{"photo", {{"id", 2}}}, {"width", 90}, {"height", 60}}}}};
  const auto image = await(getMinimalPhotoSizeWidget(files, photo), 30s);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(14, 14));
  EXPECT_EQ(files.requests, (std::vector<std::pair<std::int64_t, int>>{{2, 3}}));

  EXPECT_EQ(await(getMinimalPhotoSizeWidget(files, {{"sizes", json::array()}}), 30s),
            std::nullopt);
  EXPECT_EQ(await(getMinimalPhotoSizeWidget(files, json::object()), 30s), std::nullopt);
  // Still the one request from above: an empty list and a missing key both end before a download.
  EXPECT_EQ(files.requests.size(), 1);
}

TEST_F(ThumbnailsTest, DownloadFileYieldsThePathOrNothingWhenTdlibRefuses) {
  EXPECT_EQ(await(DownloadFile::download(files, {{"id", 1}}), 30s), dir.filePath("shape.png"));
  // Id 9 has no path, so RecordingFiles throws a TdlibCoreException, which becomes nullopt; the
  // runtime_error for 666 passes through.
  EXPECT_EQ(await(DownloadFile::download(files, {{"id", 9}}), 30s), std::nullopt);
  EXPECT_THROW(await(DownloadFile::download(files, {{"id", 666}}), 30s), std::runtime_error);
  EXPECT_EQ(files.requests.front(), (std::pair<std::int64_t, int>{1, 5}));
  // A thumbnail's failed download fails its picture.
  EXPECT_THROW(await(getThumbnailWidget(files, {{"file", {{"id", 9}}}}, 14.0), 30s),
               TdlibCoreException);
}

TEST_F(ThumbnailsTest, AMinithumbnailWithALargeRadiusIsACircle) {
  QImage tiny(4, 4, QImage::Format_RGB32);
  tiny.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  tiny.save(&buffer, "JPEG");
  const json mini = {{"width", 4}, {"height", 4}, {"data", bytes.toBase64().toStdString()}};
  // Radius 99 is far beyond half of 14, so the result must look like a circle of radius 7, with
  // its corners cut.
  const QImage circle = MinithumbnailSpan::asWidget(mini, 14, 99);
  EXPECT_EQ(circle.size(), QSize(14, 14));
  EXPECT_EQ(qAlpha(circle.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(circle.pixel(13, 13)), 0);
  // JPEG is lossy, so the centre is asked to be clearly red rather than exactly 255.
  EXPECT_GT(qRed(circle.pixel(7, 7)), 200);
  // Undecodable bytes leave the grey box.
  const QImage grey = MinithumbnailSpan::asWidget(json{{"data", "bm90IGEganBlZw=="}}, 14, 0);
  EXPECT_EQ(QColor(grey.pixel(7, 7)), QColor(0x6B, 0x72, 0x80));
}

}  // namespace
}  // namespace lumra::telegram
