/*
 * Checks the built-in artwork by drawing it and looking at the pixels: vector images, the raster
 * app icon and the glyphs of the icon font. Drawings are compared by content with `toImage()` and
 * by identity with `cacheKey()`, which is how the tests tell a cached pixmap from an equal one
 * that was rendered again. Unknown names are covered too: a missing vector image gives a null
 * pixmap, while the icon font throws.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSvgRenderer>

#include "core/assets/asset_images.h"
#include "core/assets/bootstrap_icons.h"
#include "core/assets/svg_pixmap_cache.h"
#include "core/errors.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

// Counts pixels with any alpha above zero, so faint antialiased edges count as drawn and a result
// of 0 means a fully transparent area.
int opaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

TEST(AssetImagesTest, EveryNamedVectorImageDrawsInsideTheRequestedSize) {
  namespace i = assets::icons;
  const SvgGenImage images[] = {
      i::auth::inbox,
      i::auth::folderOpen,
      i::auth::circleCheck,
      i::auth::users,
      i::auth::command,
      i::auth::clock,
      i::personalDefaultAvatar,
      i::groupDefaultAvatar,
      i::mailOpen,
      i::mailClosed,
      i::plus,
      i::settings,
      i::notifications,
      i::notificationsOutline,
      i::phone,
      i::email,
      i::openChat,
      i::heartReaction,
      i::hahaReaction,
      i::emphasizeReaction,
      i::questionReaction,
  };
  for (const SvgGenImage& image : images) {
    // The box is wider than it is high on purpose. A square drawing scaled to fit 32x20 becomes
    // 20x20 and, when centred, leaves (32 - 20) / 2 = 6 empty columns on each side, of which the
    // check below reads the first 5.
    const QImage drawn = image.svg(QSize(32, 20)).toImage();
    EXPECT_EQ(drawn.size(), QSize(32, 20)) << image.path().toStdString();
    EXPECT_GT(opaquePixels(drawn), 0) << image.path().toStdString();
    // Contain: a square drawing in a wide box leaves the sides empty.
    EXPECT_EQ(opaquePixels(drawn.copy(0, 0, 5, 20)), 0) << image.path().toStdString();
  }
}

TEST(AssetImagesTest, ColourFilterPaintsTheInkAndAMissingAssetDrawsNothing) {
  const QImage tinted = assets::icons::plus.svg(QSize(24, 24), QColor(Qt::red)).toImage();
  // The centre of a plus lies where its bars cross, so it must carry the filter colour, while a
  // pixel near the corner must stay transparent: the filter recolours the ink, not the background.
  EXPECT_EQ(tinted.pixelColor(12, 12).rgb(), QColor(Qt::red).rgb());
  EXPECT_EQ(qAlpha(tinted.pixel(1, 1)), 0);
  EXPECT_TRUE(SvgGenImage("assets/icons/none.svg").svg(QSize(24, 24)).isNull());
}

TEST(AssetImagesTest, ASharedDrawingIsRenderedOncePerSizeColourAndRatio) {
  namespace i = assets::icons;
  struct Case {
    QSize size;
    QColor color;
    qreal ratio;
  };
  // Each case differs from the one before in a single property: colour, then size, then ratio. A
  // cache key that left one of them out would hand back the previous drawing and fail the
  // comparison with a fresh one.
  const Case cases[] = {{{18, 18}, Qt::red, 1.0},
                        {{18, 18}, Qt::blue, 1.0},
                        {{24, 24}, Qt::blue, 1.0},
                        {{24, 24}, Qt::blue, 2.0}};
  for (const Case& c : cases) {
    const QPixmap shared = i::heartReaction.sharedSvg(c.size, c.color, c.ratio);
    EXPECT_EQ(shared.toImage(), i::heartReaction.svg(c.size, c.color, c.ratio).toImage())
        << c.size.width() << c.color.name().toStdString() << c.ratio;
    EXPECT_EQ(shared.devicePixelRatio(), c.ratio);
    // Equal cache keys mean the second call returned the same pixmap instead of rendering an equal
    // one.
    EXPECT_EQ(i::heartReaction.sharedSvg(c.size, c.color, c.ratio).cacheKey(), shared.cacheKey());
  }
  // The image itself must be part of the key as well, since size and colour are the same here.
  EXPECT_NE(i::heartReaction.sharedSvg({18, 18}, Qt::red).toImage(),
            i::hahaReaction.sharedSvg({18, 18}, Qt::red).toImage());
}

TEST(SvgPixmapCacheTest, RendersEachImageAndColourOncePerPixelRatio) {
  namespace i = assets::icons;
  SvgPixmapCache cache(QSize(18, 18));
  const QColor grey(0x80, 0x80, 0x80);
  const qint64 plusGrey = cache.pixmap(i::plus, grey, 1.0).cacheKey();
  const qint64 plusRed = cache.pixmap(i::plus, Qt::red, 1.0).cacheKey();
  const qint64 settingsGrey = cache.pixmap(i::settings, grey, 1.0).cacheKey();
  EXPECT_NE(plusGrey, plusRed);
  EXPECT_NE(plusGrey, settingsGrey);
  // Asked again after other entries were added, each combination must still give its first pixmap,
  // so the cache has to hold more than the latest one.
  EXPECT_EQ(cache.pixmap(i::plus, grey, 1.0).cacheKey(), plusGrey);
  EXPECT_EQ(cache.pixmap(i::plus, Qt::red, 1.0).cacheKey(), plusRed);
  EXPECT_EQ(cache.pixmap(i::settings, grey, 1.0).cacheKey(), settingsGrey);
  EXPECT_EQ(cache.pixmap(i::plus, grey, 1.0).toImage(), i::plus.svg(QSize(18, 18), grey).toImage());

  const QPixmap& sharp = cache.pixmap(i::plus, grey, 2.0);
  EXPECT_NE(sharp.cacheKey(), plusGrey);
  // The cache size is in logical pixels: 18 at ratio 2.0 gives 36 device pixels a side.
  EXPECT_EQ(sharp.size(), QSize(36, 36));
  EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
  EXPECT_EQ(sharp.toImage(), i::plus.svg(QSize(18, 18), grey, 2.0).toImage());
}

TEST(AssetImagesTest, AppIconIsARasterImage) {
  const QImage icon = assets::images::lumraIcon.image();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.size(), QSize(256, 256));
}

TEST(BootstrapIconsTest, LoadsTheFontAndFindsGlyphsByName) {
  const BootstrapIcons icons = BootstrapIcons::load();
  EXPECT_EQ(icons.codePoint("gear"), char32_t(0xF3E5));
  EXPECT_EQ(icons.codePoint("no-such-icon"), std::nullopt);
  EXPECT_THROW(icons.glyph("no-such-icon"), NotFoundError);
  EXPECT_TRUE(QFontMetrics(icons.font(16)).inFontUcs4(*icons.codePoint("bell-fill")));
  EXPECT_EQ(icons.glyph("gear"), BootstrapIcons::glyph(0xF3E5));
}

TEST(BootstrapIconsTest, AnIconDrawsItsGlyphInTheGivenColour) {
  const BootstrapIcons icons = BootstrapIcons::load();
  // As with the cache, 14 logical pixels at ratio 2.0 make an image of 28x28.
  const QImage image = icons.icon("reply", 14, Qt::red).pixmap(QSize(14, 14), 2.0).toImage();
  ASSERT_EQ(image.size(), QSize(28, 28));
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // Pixels less than half opaque are skipped, so the colour check and the ink count rest on
      // the solid part of the glyph and not on its soft edges.
      if (pixel.alpha() < 128) continue;
      ++inked;
      EXPECT_EQ(pixel.rgb(), QColor(Qt::red).rgb());
    }
  EXPECT_GT(inked, 20);  // a glyph, not an empty box
  EXPECT_THROW(icons.icon("no-such-icon", 14, Qt::red), NotFoundError);
}

TEST(BootstrapIconsTest, AMissingFolderIsNotFound) {
  testing::TempDir dir;
  EXPECT_THROW(BootstrapIcons::load(dir.path()), NotFoundError);
}

}  // namespace
}  // namespace lumra::core
