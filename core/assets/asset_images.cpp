/*
 * Turns the app's embedded images into pixmaps and images, registering the resources before the
 * first read. Vector drawings go through `renderSvg`, which also serves renderers loaded from
 * elsewhere, while `sharedSvg` puts Qt's pixmap cache in front of it.
 */
#include "core/assets/asset_images.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <mutex>

#include "core/utils/image_reading.h"

// The resources live in a static library: nothing references them, so they are registered
// by hand before the first look-up.
static void initCoreAssets() {
  Q_INIT_RESOURCE(core_assets);
}

namespace lumra::core {

namespace {
void ensureResources() {
  static std::once_flag once;
  std::call_once(once, initCoreAssets);
}
}  // namespace

QPixmap renderSvg(QSvgRenderer& renderer, QSize size, std::optional<QColor> colorFilter,
                  qreal devicePixelRatio) {
  if (!renderer.isValid() || size.isEmpty()) return {};

  // Allocated in device pixels but painted in logical ones: size 20x20 at ratio 2 gives 40x40
  // pixels, and the painter still works in 20x20.
  QPixmap pixmap(size * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 48x24 drawing in 20x20 scales to 20x10 and starts at (0, 5).
  const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(size, Qt::KeepAspectRatio);
  const QRectF target(
      QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
  painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)));
  renderer.render(&painter, target);
  if (colorFilter) {
    // SourceIn keeps the alpha already painted and takes the colour from the fill, so soft edges
    // survive and empty areas stay clear. This relies on the transparent fill above.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), *colorFilter);
  }
  return pixmap;
}

QPixmap SvgGenImage::svg(QSize size, std::optional<QColor> colorFilter,
                         qreal devicePixelRatio) const {
  ensureResources();
  QSvgRenderer renderer(resourcePath());
  return renderSvg(renderer, size, colorFilter, devicePixelRatio);
}

QPixmap SvgGenImage::sharedSvg(QSize size, std::optional<QColor> colorFilter,
                               qreal devicePixelRatio) const {
  // Everything that changes the pixels is in the key, the colour with its alpha; "-" stands for no
  // filter, which no colour name can equal.
  const QString key =
      QStringLiteral("lumra-svg:%1:%2x%3:%4:%5")
          .arg(path())
          .arg(size.width())
          .arg(size.height())
          .arg(colorFilter ? colorFilter->name(QColor::HexArgb) : QStringLiteral("-"))
          .arg(devicePixelRatio);
  QPixmap pixmap;
  // Qt may evict entries when the cache is full, in which case the drawing is rendered again.
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  pixmap = svg(size, colorFilter, devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QImage AssetGenImage::image() const {
  ensureResources();
  return readImage(resourcePath());
}

}  // namespace lumra::core
