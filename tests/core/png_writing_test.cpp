#include "core/utils/png_writing.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "core/utils/image_reading.h"
#include "image_plugins.h"

namespace lumra::core {
namespace {

// A picture whose channels all differ, so that a swapped or dropped channel shows.
QImage picture(QImage::Format format, int alpha) {
  QImage image(7, 5, format);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixelColor(x, y, QColor(30 * x, 200 - 40 * y, 90 + 5 * x * y, alpha));
  return image;
}

// The pixels alone: the file also says the picture is in sRGB, which the picture read keeps.
std::vector<QRgb> pixels(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<QRgb> out;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = 0; x < argb.width(); ++x) out.push_back(argb.pixel(x, y));
  return out;
}

// Under ctest each test runs in a process of its own, where nothing loaded the plugins before.
TEST(PngBytesTest, ThePictureReadsBackPixelForPixelWithoutLoadingEveryImagePlugin) {
  const bool loadedBefore = anyImagePluginLoaded();
  const struct {
    const char* name;
    QImage image;
    bool alpha;
  } cases[] = {
      {"opaque", picture(QImage::Format_RGB32, 255), false},
      {"translucent", picture(QImage::Format_ARGB32, 128), true},
      {"premultiplied", picture(QImage::Format_ARGB32_Premultiplied, 64), true},
  };
  for (const auto& [name, image, alpha] : cases) {
    SCOPED_TRACE(name);
    const QImage read = decodeImage(pngBytes(image));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.hasAlphaChannel(), alpha);
    EXPECT_EQ(read.size(), image.size());
    EXPECT_EQ(pixels(read), pixels(image));
  }
  if (!loadedBefore) {
    EXPECT_FALSE(anyImagePluginLoaded());
  }
}

TEST(PngBytesTest, SavesAFileOrSaysItCannot) {
  QTemporaryDir dir;
  const QImage image = picture(QImage::Format_RGB32, 255);
  ASSERT_TRUE(savePng(image, dir.filePath("photo.png")));
  EXPECT_EQ(pixels(readImage(dir.filePath("photo.png"))), pixels(image));
  EXPECT_FALSE(savePng(image, dir.filePath("missing/photo.png")));
  EXPECT_FALSE(savePng(QImage(), dir.filePath("empty.png")));
}

}  // namespace
}  // namespace lumra::core
