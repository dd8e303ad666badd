#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <vector>

#include "core/assets/asset_images.h"

namespace lumra::core {

// Asset drawings of one size as a widget paints them: each image and colour is rendered once
// for the screen's pixel ratio and the pixmap kept, so that a repaint only draws it. A new
// ratio (the window moved to another screen) renders them again.
class SvgPixmapCache {
 public:
  explicit SvgPixmapCache(QSize size) : _size(size) {}

  const QPixmap& pixmap(const SvgGenImage& image, const QColor& color, qreal devicePixelRatio);

 private:
  struct Entry {
    SvgGenImage image;
    QColor color;
    QPixmap pixmap;
  };

  QSize _size;
  qreal _devicePixelRatio = 0;
  std::vector<Entry> _entries;
};

}  // namespace lumra::core
