#include "core/utils/image_reading.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "image_plugins.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

// A two-pixel PNG, red then blue, written by hand: saving one through Qt would load the plugins.
const QByteArray kTwoPixelPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200000002000000010802000000"
    "7b40e8dd0000000d49444154789c63f8cf0004ff01070001ffe2239e59"
    "0000000049454e44ae426082");

// Each test runs in a process of its own under ctest; run with others, an earlier test may
// have loaded the plugins already.
TEST(ImageReadingTest, APngIsReadWithoutLoadingEveryImagePlugin) {
  if (anyImagePluginLoaded()) GTEST_SKIP() << "an earlier test of this process loaded them";
  testing::TempDir dir;
  QFile file(dir.file("picture.png"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kTwoPixelPng);
  file.close();
  const QImage fromFile = readImage(dir.file("picture.png"));
  const QImage fromBytes = decodeImage(kTwoPixelPng);
  for (const QImage& image : {fromFile, fromBytes}) {
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::blue));
  }
  EXPECT_FALSE(anyImagePluginLoaded());
}

TEST(ImageReadingTest, EachCommonFormatAndAnUnnamedOneDecodeAndOtherBytesDoNot) {
  QImage source(5, 3, QImage::Format_RGB32);
  source.fill(QColor(0, 128, 255));
  for (const char* format : {"png", "jpeg", "bmp", "webp", "tiff"}) {
    SCOPED_TRACE(format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(source.save(&buffer, format));
    EXPECT_EQ(decodeImage(bytes).size(), source.size());
  }
  EXPECT_TRUE(decodeImage("not a picture").isNull());
  EXPECT_TRUE(decodeImage(kTwoPixelPng.left(40)).isNull());
  EXPECT_TRUE(readImage("/nonexistent/picture.png").isNull());
}

}  // namespace
}  // namespace lumra::core
